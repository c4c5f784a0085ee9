/*
 * Scans the cells twice: first for the last row to keep, then to write each row, blank ones
 * between included.
 */
#include "host/final_screen.hpp"

#include "host/cp437.hpp"
#include "host/text_cells.hpp"
#include "host/utf8.hpp"

namespace host {

std::string finalScreenText(const pc::Vga& vga) {
    if (!vga.isTextMode()) return {};
    // Stays -1 when every cell is blank, so the writing loop never runs.
    int lastRow = -1;
    for (int row = 0; row < vga.rows; ++row)
        for (int column = 0; column < vga.columns; ++column)
            if (!isBlank(vga.cell(row, column))) lastRow = row;
    std::string out;
    for (int row = 0; row <= lastRow; ++row) {
        int end = vga.columns;
        while (end > 0 && isBlank(vga.cell(row, end - 1))) --end;
        for (int column = 0; column < end; ++column) {
            const std::uint8_t c = vga.cell(row, column).character;
            // Character 0 becomes a space, keeping later columns in place.
            appendUtf8(out, c == 0 ? U' ' : cp437ToUnicode(c));
        }
        out += '\n';
    }
    return out;
}

}  // namespace host
