#pragma once
// The PC's display and keyboard in a desktop window.

#include <functional>

#include "host/result.hpp"
#include "host/screen.hpp"
#include "host/window/window_settings.hpp"

namespace host::window {

// Where the window says what went wrong without ending the run (a
// screenshot it could not save, a scale that does not fit).
using ProblemReport = std::function<void(const Error&)>;

// A window on the session's display, or why none can be opened there.
Result<OpenScreen> openWindow(const WindowSettings& window, ProblemReport report);

}  // namespace host::window
