#pragma once
// The display's 8x16 glyphs, generated at build time from the system's font package.

#include <array>
#include <cstdint>

namespace host {

// One character of the display's character set in an 8x16 cell: rows from
// the top, bit 7 the leftmost column.
using Glyph = std::array<std::uint8_t, 16>;

// The 256 glyphs, generated at build time from the system's font package.
const std::array<Glyph, 256>& vgaFont();

}  // namespace host
