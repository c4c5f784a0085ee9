#pragma once

#include <cstdint>
#include <source_location>

#include "runtime/numeric/numeric.hpp"

namespace runtime {

// Screen modes of the program: 0 text, 12 (640x480x16), 13 (320x200x256).
void setScreenMode(numeric::Integer mode,
                   const std::source_location& site = std::source_location::current());

// Draws nothing off the picture; keeps the low 8 bits of the colour.
void plotPixel(numeric::Integer x, numeric::Integer y, numeric::Integer colour,
               const std::source_location& site = std::source_location::current());

// One byte to the palette data port.
void writePaletteData(std::uint8_t value);

}  // namespace runtime
