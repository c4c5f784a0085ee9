#pragma once
// The exit statuses that are the launcher's own (the program's are 0 and its error numbers).

namespace launcher::exit_status {

inline constexpr int streamFailed = 1;  // standard input or output failed, or an output file
inline constexpr int badOption = 2;     // a usage error on the command line
inline constexpr int displayLost = 3;   // the window's display went away during the run
inline constexpr int noDisplay = 255;   // the display asked for cannot be had
inline constexpr int internalError = 255;

}  // namespace launcher::exit_status
