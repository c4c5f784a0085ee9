#pragma once
// Finds and loads the window's module, the only part of the program that needs SDL.

#include "host/result.hpp"
#include "host/window/window_module.hpp"

namespace launcher {

// The window module's table; the error says why there is none
// (not installed, or SDL's libraries missing).
host::Result<const host::window::WindowModule*> loadWindowModule();

}  // namespace launcher
