#pragma once
// What the window is opened with: size, full screen, shape, look, sound.

#include "host/crt_look.hpp"

namespace host::window {

// The shape the picture is shown at: as a CRT showed it, or pixel for pixel.
enum class Aspect { fourThree, square };

// What the window is opened with.
struct WindowSettings {
    int scale = 0;  // the window's size in multiples of the picture; 0: the host picks
    bool fullscreen = false;
    Aspect aspect = Aspect::fourThree;
    bool mute = false;  // no beep
    Look look = Look::sharp;
};

}  // namespace host::window
