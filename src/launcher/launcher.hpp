#pragma once

#include <string>
#include <vector>

namespace launcher {

// The whole launcher: options, choice of display, the run, the exit status.
int launch(const std::vector<std::string>& args, char** environment);

}  // namespace launcher
