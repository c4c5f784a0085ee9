#pragma once

struct SDL_Window;

namespace host::window {

// The socket of the X server connection behind the window, to sleep on until
// input arrives; -1 when the window is not on X. Kept apart because the X
// headers define names (KeyPress, None) that clash with the PC's.
int x11SocketOf(SDL_Window* window);

}  // namespace host::window
