#include "host/window/x11_connection.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace host::window {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib's handlers are one per process, as is the window; these are what
// they need to know.
struct Watch {
    Display* display = nullptr;
    Window window = 0;
    X11Loss loss = X11Loss::none;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIOError = nullptr;
    bool watching = false;
};
Watch watch;

int onError(Display* display, XErrorEvent* error) {
    const bool aboutTheWindow = error->resourceid == watch.window &&
                                (error->error_code == BadWindow ||
                                 error->error_code == BadDrawable || error->error_code == BadMatch);
    if (display == watch.display && (aboutTheWindow || watch.loss != X11Loss::none)) {
        if (aboutTheWindow && watch.loss == X11Loss::none) watch.loss = X11Loss::windowDestroyed;
        return 0;
    }
    return watch.previousError ? watch.previousError(display, error) : 0;
}

int onIOError(Display*) {
    // Returning hands over to the exit handler below, which lets Xlib go on
    // with the connection marked broken: every later call on it fails at
    // once instead of ending the process.
    watch.loss = X11Loss::serverGone;
    return 0;
}

void stayAlive(Display*, void*) {}

}  // namespace
#endif

int x11SocketOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) && system.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(system.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

void watchX11(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11) return;
    watch.display = system.info.x11.display;
    watch.window = system.info.x11.window;
    watch.loss = X11Loss::none;
    watch.previousError = XSetErrorHandler(onError);
    watch.previousIOError = XSetIOErrorHandler(onIOError);
    XSetIOErrorExitHandler(watch.display, stayAlive, nullptr);
    watch.watching = true;
    // DestroyNotify reaches SDL, which drops it; this way it reaches us.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

void unwatchX11() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!watch.watching) return;
    XSetErrorHandler(watch.previousError);
    XSetIOErrorHandler(watch.previousIOError);
    watch = Watch{};
#endif
}

X11Loss x11Loss() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return watch.loss;
#else
    return X11Loss::none;
#endif
}

std::string x11DisplayName() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (watch.display) return DisplayString(watch.display);
#endif
    return {};
}

void noteX11Event(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watch.window &&
        watch.loss == X11Loss::none)
        watch.loss = X11Loss::windowDestroyed;
#else
    (void)message;
#endif
}

}  // namespace host::window
