#pragma once
// The X server connection behind the window: its socket, and its loss noted, not fatal.

#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace host::window {

// The X server connection behind the window. Kept apart because the X
// headers define names (KeyPress, None) that clash with the PC's.

// The socket to sleep on until input arrives; -1 when the window is not on X.
int x11SocketOf(SDL_Window* window);

// How the window can be lost under the program's feet.
enum class X11Loss {
    none,
    serverGone,       // the connection broke: the server ended or the link went
    windowDestroyed,  // another client destroyed the window
};

// From now on, a broken connection or errors about the destroyed window no
// longer end the process (Xlib's way: a message and status 1); they are
// noted for x11Loss(). Other X errors go where they went before. Nothing
// when the window is not on X.
void watchX11(SDL_Window* window);
// Puts back what watchX11 replaced, once SDL is shut down.
void unwatchX11();
X11Loss x11Loss();
// The display's name for messages, as DISPLAY gave it.
std::string x11DisplayName();
// Notes the window's destruction from SDL's copy of a raw X event.
void noteX11Event(const SDL_SysWMmsg& message);

}  // namespace host::window
