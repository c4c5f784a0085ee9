#pragma once
// The video BIOS services the run-time calls: mode sets, palette loads, text output, scrolling.

#include <array>
#include <cstdint>

#include "pc/vga.hpp"

namespace pc {

// The palette the BIOS loads for the 256-colour mode.
const std::array<Rgb6, 256>& defaultPalette256();

bool biosSupportsMode(const Vga& vga, std::uint8_t biosMode);

// The ordinary BIOS mode set: clears the screen, homes the cursor and loads the
// mode's standard palette. The caller has checked that the mode is supported.
void biosSetMode(Vga& vga, std::uint8_t biosMode);

// One byte to the palette data port.
void writePaletteDataPort(Vga& vga, std::uint8_t value);

void biosSetCursor(Vga& vga, int row, int column);
void biosWriteCell(Vga& vga, int row, int column, std::uint8_t character,
                   std::uint8_t attribute = kNormalAttribute);
// Moves rows top..bottom (inclusive) up by one and blanks the bottom one.
void biosScrollUp(Vga& vga, int top, int bottom);
void biosClearRows(Vga& vga, int top, int bottom);

// The BIOS character output: writes at the hardware cursor and advances it;
// carriage return, line feed, backspace and bell act as controls, and the
// whole screen scrolls when a line feed leaves the bottom row.
void biosTeletype(Vga& vga, std::uint8_t character);

}  // namespace pc
