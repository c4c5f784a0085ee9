#pragma once
// The whole launcher as main() calls it.

#include <functional>
#include <string>
#include <vector>

namespace launcher {

// The whole launcher: options, choice of display, the run, the exit status.
int launch(const std::vector<std::string>& args, char** environment);

// The last line of defence around the launcher: an exception that nothing
// else caught becomes one line "starfield: internal error: ..." on standard
// error and the status 255, after the display has been given back.
int reportEscapes(const std::function<int()>& run);

}  // namespace launcher
