#include "host/window/wayland_connection.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

namespace host::window {

WaylandConnection::~WaylandConnection() {
    if (library_) dlclose(library_);
}

void WaylandConnection::watch(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_WAYLAND) return;
    // A window on Wayland means SDL has the library loaded already.
    library_ = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library_) return;
    getFd_ = reinterpret_cast<int (*)(wl_display*)>(dlsym(library_, "wl_display_get_fd"));
    getError_ = reinterpret_cast<int (*)(wl_display*)>(dlsym(library_, "wl_display_get_error"));
    if (getFd_ && getError_) display_ = system.info.wl.display;
#else
    (void)window;
#endif
}

bool WaylandConnection::broken() const {
    if (!display_) return false;
    // Set once reading from the compositor found the connection closed, or
    // the compositor ended it with an error.
    if (getError_(display_) != 0) return true;
    // The compositor gone before anything was read since.
    pollfd socket{getFd_(display_), 0, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace host::window
