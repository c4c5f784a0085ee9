#pragma once
// The page's own zlib stream for its PNGs, compressed by runs only.

#include <string>
#include <string_view>

namespace host::web {

// A zlib stream of the data, compressed only by runs that repeat the bytes
// three back. The page has no zlib to call (Emscripten's comes as a
// download at build time), and the picture is mostly black, so runs alone
// shrink it well, for little work.
std::string zlibCompressRuns(std::string_view data);

}  // namespace host::web
