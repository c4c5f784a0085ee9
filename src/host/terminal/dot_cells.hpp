#pragma once
// The picture in Braille or sextant cells, a grid of dots per cell.

#include <vector>

#include "host/terminal/cell_grid.hpp"
#include "host/terminal/half_blocks.hpp"
#include "pc/vga.hpp"

namespace host::terminal {

// Finer cells than half blocks, for stars as points: each cell is a grid of
// dots, Braille patterns (2x4) or sextants (2x3). A dot is lit where the part
// of the picture under it holds anything brighter than black (its brightest
// pixel, as for half blocks, so no star vanishes), and the cell takes the
// colour of its brightest dot, on black.
class DotCells {
  public:
    enum class Kind { braille, sextants };
    void draw(const pc::Vga& vga, Box box, Kind kind, CellGrid& grid);

  private:
    void resize(Box box, Kind kind);
    Box box_;
    Kind kind_ = Kind::braille;
    std::vector<int> columnStart_;  // first source column of each dot column, and one past the end
    std::vector<int> rowStart_;     // first source row of each dot row, and one past the end
};

// The glyph of a cell whose dots are lit as the bits say: bit 2 * row + column
// (row from the top, column 0 on the left), for rows 0-3 of a Braille cell or
// 0-2 of a sextant.
char32_t brailleGlyph(unsigned bits);
char32_t sextantGlyph(unsigned bits);

}  // namespace host::terminal
