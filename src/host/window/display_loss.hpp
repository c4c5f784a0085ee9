#pragma once
// How the window's display can go away under the program's feet, and the line that says so.

#include <optional>
#include <string>

#include "host/result.hpp"

namespace host::window {

enum class DisplayLoss {
    none,
    xServerGone,      // the connection to the X server broke: it ended or the link went
    windowDestroyed,  // another X client destroyed the window
    compositorGone,   // the connection to the Wayland compositor broke
};

// What the launcher tells; `display` is the display's name as the
// environment gave it (DISPLAY, WAYLAND_DISPLAY), empty when unknown.
std::optional<Error> describeLoss(DisplayLoss loss, const std::string& display);

}  // namespace host::window
