/*
 * Asks SDL for the window's X display and returns its connection's socket, or -1.
 */
#include "host/window/x11_socket.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host::window {

int x11SocketOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo system;
    // SDL checks this version before it fills in the struct.
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(system.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

}  // namespace host::window
