/*
 * Turns the 320x200 picture into cells of 2x4 or 2x3 dots inside a given box of the grid. Each
 * draw reads the palette afresh, finds the brightest pixel under each dot, gathers the lit dots as
 * bits and has a glyph function turn them into a character. The source ranges of the dots are kept
 * between draws and worked out again when the box or the kind changes.
 */
#include "host/terminal/dot_cells.hpp"

#include <array>

namespace host::terminal {

char32_t brailleGlyph(unsigned bits) {
    // The pattern's own dot numbering: 1-3 and 7 down the left, 4-6 and 8
    // down the right.
    static constexpr unsigned kDot[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
    unsigned pattern = 0;
    // Bit i is row i / 2, column i % 2: bits 0 and 2, the two upper left dots, give 0x01 | 0x02
    // and so U+2803.
    for (unsigned i = 0; i < 8; ++i)
        if (bits & (1u << i)) pattern |= kDot[i];
    return U'\u2800' + pattern;
}

char32_t sextantGlyph(unsigned bits) {
    bits &= 0x3F;
    // The four that existed before the sextants were encoded keep their old
    // code points and are left out of the block.
    switch (bits) {
        case 0:
            return U' ';
        case 0x15:
            return U'\u258C';
        case 0x2A:
            return U'\u2590';
        case 0x3F:
            return U'\u2588';
        default:
            // The block starts at pattern 1, and each left-out pattern below moves the rest down
            // by one: 0x16 gives 0x16 - 1 - 1 = 0x14, so U+1FB14.
            return U'\U0001FB00' + (bits - 1) - (bits > 0x15 ? 1 : 0) - (bits > 0x2A ? 1 : 0);
    }
}

void DotCells::resize(Box box, Kind kind) {
    box_ = box;
    kind_ = kind;
    split(pc::kPictureWidth, box.columns * 2, columnStart_);
    split(pc::kPictureHeight, box.rows * (kind == Kind::braille ? 4 : 3), rowStart_);
}

void DotCells::draw(const pc::Vga& vga, Box box, Kind kind, CellGrid& grid) {
    if (box.columns <= 0 || box.rows <= 0) return;
    if (!(box == box_) || kind != kind_ || columnStart_.empty()) resize(box, kind);
    std::array<Rgb, 256> colour;
    std::array<int, 256> light;
    paletteColours(vga, colour, light);
    const int dotRows = kind == Kind::braille ? 4 : 3;
    const std::uint8_t* picture = vga.picture.data();
    for (int r = 0; r < box.rows; ++r) {
        for (int c = 0; c < box.columns; ++c) {
            unsigned bits = 0;
            int best = -1;
            for (int dy = 0; dy < dotRows; ++dy) {
                const std::size_t y = static_cast<std::size_t>(r * dotRows + dy);
                for (int dx = 0; dx < 2; ++dx) {
                    const std::size_t x = static_cast<std::size_t>(c * 2 + dx);
                    const int p =
                        brightestPixel(picture, light, columnStart_[x], columnStart_[x + 1],
                                       rowStart_[y], rowStart_[y + 1]);
                    // Only pure black has brightness 0, so a dot with nothing else under it stays
                    // unlit, and best stays -1 when the whole cell is black.
                    if (light[static_cast<std::size_t>(p)] <= 0) continue;
                    bits |= 1u << (2 * dy + dx);
                    if (best < 0 ||
                        light[static_cast<std::size_t>(p)] > light[static_cast<std::size_t>(best)])
                        best = p;
                }
            }
            Cell& cell = grid.at(box.row + r, box.column + c);
            const Rgb black{0, 0, 0};
            if (best < 0)
                cell = Cell{U' ', black, black};
            else
                cell = Cell{kind == Kind::braille ? brailleGlyph(bits) : sextantGlyph(bits),
                            colour[static_cast<std::size_t>(best)], black};
        }
    }
}

}  // namespace host::terminal
