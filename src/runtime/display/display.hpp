#pragma once

#include <cstdint>
#include <source_location>

#include "pc/vga.hpp"
#include "runtime/console/console.hpp"
#include "runtime/numeric/numeric.hpp"

namespace runtime::display {

// Screen modes of the program: 0 text, 12 (640x480x16), 13 (320x200x256). A
// mode change homes the console's cursor.
void setScreenMode(pc::Vga& vga, console::Console& console, numeric::Integer mode,
                   const std::source_location& site);

// Draws nothing off the picture; keeps the low 8 bits of the colour.
void plotPixel(pc::Vga& vga, numeric::Integer x, numeric::Integer y, numeric::Integer colour,
               const std::source_location& site);

// One byte to the palette data port.
void writePaletteData(pc::Vga& vga, std::uint8_t value);

}  // namespace runtime::display
