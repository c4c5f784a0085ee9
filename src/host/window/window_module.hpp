#pragma once
// The window as a module the launcher loads at run time, so that only a run that opens a window loads SDL.

#include "host/window/window_host.hpp"

namespace host::window {

// What the module gives the launcher: one table, found by its C name.
struct WindowModule {
    Result<OpenScreen> (*open)(const WindowSettings& window, ProblemReport report);
};

// The name the launcher looks the table up by.
inline constexpr const char* kWindowModuleEntry = "starfield_window_module";
// The module's file name, beside the program in the build tree and in the
// program's own folder of libraries once installed.
inline constexpr const char* kWindowModuleFile = "starfield-window.so";

}  // namespace host::window
