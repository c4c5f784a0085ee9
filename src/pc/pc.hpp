#pragma once

#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/keyboard_bios.hpp"
#include "pc/vga.hpp"

namespace pc {

// The whole emulated machine the run-time drives.
struct Pc {
    Vga vga;
    KeyboardBios keyboard;
    Dos dos;
    Host* host = nullptr;
};

}  // namespace pc
