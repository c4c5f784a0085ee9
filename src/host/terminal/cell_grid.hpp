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
    // Sizes in size_t: a terminal may say it is 65535x65535, whose cell
    // count no int holds (the layout bounds what it asks for anyway).
    CellGrid(int c, int r) : columns(c), rows(r), cells(c > 0 && r > 0 ? index(r, 0, c) : 0) {}
    Cell& at(int row, int column) { return cells[index(row, column, columns)]; }
    const Cell& at(int row, int column) const { return cells[index(row, column, columns)]; }

  private:
    static std::size_t index(int row, int column, int width) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(column);
    }
};

// Appends the bytes that change the terminal from showing `shown` to showing
// `wanted`: only the cells that differ, each with the cursor moves and colour
// changes it needs. With no `shown` (a cleared or unknown screen) every cell
// is sent. The grids have the same size.
void appendChanges(const CellGrid* shown, const CellGrid& wanted, ColourDepth depth,
                   std::string& out);

}  // namespace host::terminal
