#pragma once
// What the program was started in: the graphical session's displays and the controlling terminal.

#include <string>

namespace host {

// The controlling terminal of the session, whatever the standard streams are.
inline constexpr const char* kControllingTerminal = "/dev/tty";

// The displays the session's environment names (DISPLAY, WAYLAND_DISPLAY);
// empty where it names none.
struct GraphicalSession {
    std::string x11;
    std::string wayland;

    bool exists() const { return !x11.empty() || !wayland.empty(); }
    static GraphicalSession current();
};

// Whether the process has a controlling terminal it can open.
bool controllingTerminalExists();

}  // namespace host
