/*
 * Turns the emulated display into a grid of terminal cells. compose() returns early with a notice
 * or a blank grid when the size is over the bound, empty, or too small for the text. Otherwise a
 * text mode is copied row by row, with textRowsShown() choosing the rows, and a graphics mode has
 * its picture drawn into a box before any text is laid over it. Nothing is sent from here: the
 * caller compares the returned CellScreen with the one shown before.
 */
#include "host/terminal/screen_layout.hpp"

#include <algorithm>

#include "host/cp437.hpp"
#include "host/text_cells.hpp"

namespace host::terminal {
namespace {

Rgb textRgb(int number) {
    return paletteColour(textColour(number));
}

// The attribute's low four bits pick the glyph's colour and bits 4 to 6 the background, so 0x1E
// gives colour 14 on colour 1. Bit 7 has no effect here.
Cell textCell(const pc::TextCell& t) {
    const std::uint8_t code = t.character;
    return Cell{code == 0 ? U' ' : cp437ToUnicode(code), textRgb(t.attribute & 0x0F),
                textRgb((t.attribute >> 4) & 0x07)};
}

void fill(CellGrid& grid, Cell cell) {
    for (Cell& c : grid.cells) c = cell;
}

void writeCentred(CellGrid& grid, int row, const std::string& text) {
    if (row < 0 || row >= grid.rows) return;
    const int length = static_cast<int>(text.size());
    int column = length >= grid.columns ? 0 : (grid.columns - length) / 2;
    for (char ch : text) {
        if (column >= grid.columns) break;
        grid.at(row, column++).glyph = static_cast<char32_t>(static_cast<unsigned char>(ch));
    }
}

void showNotice(CellGrid& grid, const std::string& notice) {
    // Broken into words that fit, for a very narrow terminal.
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < notice.size()) {
        std::size_t end = notice.find(' ', start);
        if (end == std::string::npos) end = notice.size();
        const std::string word = notice.substr(start, end - start);
        // The 1 counts the joining space. At 20 columns, "Please enlarge the" takes 18, and
        // "terminal" would make it 27, so a new line starts. A word wider than the grid still gets
        // a line, which writeCentred() cuts off at the edge.
        if (!lines.back().empty() &&
            static_cast<int>(lines.back().size() + 1 + word.size()) > grid.columns)
            lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        start = end + 1;
    }
    // With more lines than rows this can go negative: four lines on one row start at -1, and
    // writeCentred() skips those that fall outside.
    const int first = (grid.rows - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        writeCentred(grid, first + static_cast<int>(i), lines[i]);
}

}  // namespace

std::vector<int> textRowsShown(const pc::Vga& vga, int rows) {
    std::vector<int> shown;
    if (rows >= vga.rows) {
        for (int r = 0; r < vga.rows; ++r) shown.push_back(r);
        return shown;
    }
    // One row short (80x24, most terminals' first size): the last row is
    // the function-key row, blank unless shown. Shown (or holding the
    // cursor), it takes the place of the row above it when that one is
    // empty, else the top row makes room.
    auto holdsSomething = [&](int r) {
        if (vga.cursorVisible && vga.cursorRow == r) return true;
        for (int c = 0; c < vga.columns; ++c)
            if (!isBlank(vga.cell(r, c))) return true;
        return false;
    };
    const int last = vga.rows - 1;
    // With 25 rows, last is 24. If rows 23 and 24 both hold something, first is 1 and rows 1 to 24
    // are shown; otherwise rows 0 to 22 are followed by row 24 or, when that is empty, row 23.
    // Either way 24 rows result, however small the terminal is, so compose() must turn away
    // smaller ones beforehand.
    const int first = holdsSomething(last) && holdsSomething(last - 1) ? 1 : 0;
    for (int r = first; r < last - 1 + first; ++r) shown.push_back(r);
    shown.push_back(holdsSomething(last) ? last : last - 1);
    return shown;
}

PictureMethod cellsFor(Box box) {
    return box.rows < 50 ? PictureMethod::braille : PictureMethod::halfBlocks;
}

std::string tooSmallNotice(int wantedColumns, int wantedRows) {
    return "Please enlarge the terminal to " + std::to_string(wantedColumns) + "x" +
           std::to_string(wantedRows);
}

std::string tooLargeNotice() {
    return "Please shrink the terminal to " + std::to_string(kMaxColumns) + "x" +
           std::to_string(kMaxRows) + " or less";
}

CellScreen ScreenLayout::compose(const pc::Vga& vga, int columns, int rows, PictureMethod method,
                                 double cellAspect) {
    CellScreen screen;
    if (columns > kMaxColumns || rows > kMaxRows) {
        // Only the cells up to the bound are drawn, which covers all that a
        // smaller size drew before; the notice is where the eye starts.
        screen.grid = CellGrid(std::min(columns, kMaxColumns), std::min(rows, kMaxRows));
        fill(screen.grid, Cell{U' ', textRgb(7), textRgb(0)});
        const std::string notice = tooLargeNotice();
        for (std::size_t i = 0; i < notice.size() && static_cast<int>(i) < screen.grid.columns; ++i)
            screen.grid.at(0, static_cast<int>(i)).glyph = static_cast<char32_t>(notice[i]);
        return screen;
    }
    screen.grid = CellGrid(columns, rows);
    const Cell black{U' ', textRgb(7), textRgb(0)};
    fill(screen.grid, black);
    if (columns <= 0 || rows <= 0) return screen;

    if (vga.isTextMode()) {
        // One missing row is accepted because textRowsShown() can leave one out; a missing column
        // is not, since the copy below writes every text column.
        if (columns < vga.columns || rows < vga.rows - 1) {
            showNotice(screen.grid, tooSmallNotice(vga.columns, vga.rows));
            return screen;
        }
        const std::vector<int> shown = textRowsShown(vga, rows);
        for (int r = 0; r < static_cast<int>(shown.size()); ++r)
            for (int c = 0; c < vga.columns; ++c)
                screen.grid.at(r, c) = textCell(vga.cell(shown[static_cast<std::size_t>(r)], c));
        // The cursor's row is looked up among the rows shown, since its place on the terminal
        // shifts by one when the top row is left out. A cursor on a row left out matches nothing
        // and stays hidden.
        for (int r = 0; r < static_cast<int>(shown.size()); ++r)
            if (shown[static_cast<std::size_t>(r)] == vga.cursorRow) {
                screen.cursorVisible = vga.cursorVisible;
                screen.cursorRow = r;
            }
        screen.cursorColumn = vga.cursorColumn;
        screen.cursorShape = vga.cursorShape;
        return screen;
    }

    // A graphics mode: the picture (only the 320x200 mode has one here),
    // with whatever text the BIOS wrote placed over it where it would stand.
    bool anyText = false;
    for (const pc::TextCell& t : vga.text) anyText = anyText || !isBlank(t);
    const Box box = pictureBox(columns, rows, cellAspect);
    // Text needs at least one cell of the box for each of its positions, or two characters would
    // land on the same cell.
    if (anyText && (box.columns < vga.columns || box.rows < vga.rows)) {
        showNotice(screen.grid, tooSmallNotice(vga.columns, vga.rows));
        return screen;
    }
    if (vga.biosMode == pc::kBiosGraphics320) {
        // Resolved before the switch, and cellsFor() never returns cellsForSize, so that case
        // label below is not reached with it.
        if (method == PictureMethod::cellsForSize) method = cellsFor(box);
        switch (method) {
            case PictureMethod::kitty:
                // The cells under the box stay blank here; the caller sends the image itself.
                screen.imageBox = box;
                break;
            case PictureMethod::braille:
                dotCells_.draw(vga, box, DotCells::Kind::braille, screen.grid);
                break;
            case PictureMethod::sextants:
                dotCells_.draw(vga, box, DotCells::Kind::sextants, screen.grid);
                break;
            case PictureMethod::cellsForSize:
            case PictureMethod::halfBlocks:
                halfBlocks_.draw(vga, box, screen.grid);
                break;
        }
    }
    // Drawn after the picture so that the text wins, with blanks skipped to let the picture show
    // between characters. Positions are scaled into the box: with 40 text columns in a box 100
    // cells wide, column 3 lands 7 cells in (300 / 40, rounded down).
    if (anyText) {
        for (int r = 0; r < vga.rows; ++r)
            for (int c = 0; c < vga.columns; ++c)
                if (!isBlank(vga.cell(r, c)))
                    screen.grid.at(box.row + r * box.rows / vga.rows,
                                   box.column + c * box.columns / vga.columns) =
                        textCell(vga.cell(r, c));
    }
    return screen;
}

}  // namespace host::terminal
