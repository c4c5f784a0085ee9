#pragma once
// A grid of coloured character cells, and the fewest bytes that turn one grid into another.

#include <cstdint>
#include <string>
#include <vector>

namespace host::terminal {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// terminalDefault: the terminal's own colours for every cell (NO_COLOR).
enum class ColourDepth { direct, indexed256, terminalDefault };

// The xterm 256-colour entry nearest to a colour, from the colour cube and
// the grey ramp (entries 16 to 255; the first 16 follow the user's theme).
int nearest256(Rgb c);

// One character cell of the terminal as we want it to look.
struct Cell {
    char32_t glyph = U' ';
    Rgb foreground;
    Rgb background;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellGrid {
    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;

    CellGrid() = default;
    CellGrid(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r)) {}
    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// Appends the bytes that change the terminal from showing `shown` to showing
// `wanted`: only the cells that differ, each with the cursor moves and colour
// changes it needs. With no `shown` (a cleared or unknown screen) every cell
// is sent. The grids have the same size.
void appendChanges(const CellGrid* shown, const CellGrid& wanted, ColourDepth depth,
                   std::string& out);

}  // namespace host::terminal
