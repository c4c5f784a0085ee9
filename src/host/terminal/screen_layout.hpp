#pragma once
// What the terminal should show for the display: text, the picture's box and cells, the cursor.

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/cell_grid.hpp"
#include "host/terminal/dot_cells.hpp"
#include "host/terminal/half_blocks.hpp"
#include "pc/vga.hpp"

namespace host::terminal {

// cellsForSize: the cells that suit the picture's size on the terminal,
// chosen afresh whenever that changes.
enum class PictureMethod { cellsForSize, halfBlocks, braille, sextants, kitty };

// The cells that keep stars apart in a picture box of this size.
PictureMethod cellsFor(Box box);

// What the terminal should show for the display as it stands.
struct CellScreen {
    CellGrid grid;
    bool cursorVisible = false;
    int cursorRow = 0, cursorColumn = 0;
    pc::CursorShape cursorShape = pc::CursorShape::underline;
    // Where the picture goes when it is sent as an image.
    std::optional<Box> imageBox;
};

// Lays the display out on a terminal of the given size: a text mode's grid at
// the top left, the 320x200 picture as large as fits with any text the BIOS
// wrote over it, and a notice instead when the terminal is too small for the
// text or larger than kMaxColumns x kMaxRows.
class ScreenLayout {
  public:
    CellScreen compose(const pc::Vga& vga, int columns, int rows, PictureMethod method,
                       double cellAspect);

  private:
    HalfBlocks halfBlocks_;
    DotCells dotCells_;
};

// The largest terminal drawn on, a million cells (12 MB a grid): far more
// than any screen shows in a legible font, and a bound on the memory and time
// a frame takes whatever size the terminal claims.
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxRows = 1000;

// Which of the text mode's rows the terminal's rows show, top to bottom: all
// of them, or on a terminal one row short all but one (see the .cpp).
std::vector<int> textRowsShown(const pc::Vga& vga, int rows);

// The notice for a terminal smaller than the text grid.
std::string tooSmallNotice(int wantedColumns, int wantedRows);
// The notice for a terminal larger than the bound, shown at its top left.
std::string tooLargeNotice();

}  // namespace host::terminal
