/*
 * Reads the session's displays from the environment and finds a controlling terminal by trying to
 * open it.
 */
#include "host/session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace host {

GraphicalSession GraphicalSession::current() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Unset becomes empty, as exists() expects.
    return {x ? x : "", wayland ? wayland : ""};
}

bool controllingTerminalExists() {
    const int fd = ::open(kControllingTerminal, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace host
