#pragma once
// The text modes' cells as every screen shows them: blank glyphs, the attribute colours.

#include <cstdint>

#include "pc/vga.hpp"

namespace host {

// Whether a character cell shows nothing but its background. The PC's
// character set has three empty glyphs: 0, the space and FFh (a space that
// does not break). Every host goes by this one rule, which is what the
// adapter shows: text written over the picture leaves the picture visible in
// its blank cells, and blank cells at the end of a line of text left behind
// are no part of it.
constexpr bool isBlankGlyph(std::uint8_t character) {
    return character == 0 || character == ' ' || character == 0xFF;
}

inline bool isBlank(const pc::TextCell& cell) {
    return isBlankGlyph(cell.character);
}

// One of the sixteen colours a text attribute names (foreground 0 to 15,
// background 0 to 7): the first sixteen entries of the palette the BIOS
// loads.
const pc::Rgb6& textColour(int number);

}  // namespace host
