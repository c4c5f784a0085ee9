#pragma once

#include <string>
#include <string_view>

namespace host::terminal {

// A zlib stream of the data, compressed only by runs that repeat the bytes
// three back (a run of equal RGB pixels). The picture is mostly black, so
// that alone shrinks it some fifteen times, for little work.
std::string zlibCompressRuns(std::string_view data);

std::string base64(std::string_view data);

}  // namespace host::terminal
