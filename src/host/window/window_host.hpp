#pragma once

#include <memory>

#include "host/host_base.hpp"
#include "host/result.hpp"
#include "host/window/window_settings.hpp"

namespace host::window {

// The PC's display and keyboard in a desktop window, or why no window can be
// opened on the session's display.
Result<std::unique_ptr<HostBase>> createWindowHost(const WindowSettings& window,
                                                   const RunSettings& settings);

}  // namespace host::window
