#pragma once

#include <memory>
#include <string>

#include "host/host_base.hpp"
#include "host/window/window_settings.hpp"

namespace host::window {

// The PC's display and keyboard in a desktop window. Nothing, with the
// reason in `whyNot`, when no window can be opened on the session's display.
std::unique_ptr<HostBase> createWindowHost(const WindowSettings& window,
                                           const RunSettings& settings, std::string& whyNot);

}  // namespace host::window
