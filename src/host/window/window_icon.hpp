#pragma once
// The program's own icon on its window.

struct SDL_Window;

namespace host::window {

// Gives the window the program's icon (drawn from its own picture when it
// was built, and part of the program). Without it the window manager shows
// its own.
void setWindowIcon(SDL_Window* window);

}  // namespace host::window
