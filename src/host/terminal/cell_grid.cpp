#include "host/terminal/cell_grid.hpp"

#include <charconv>
#include <cstdlib>

#include "host/utf8.hpp"

namespace host::terminal {
namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int distance(Rgb a, int r, int g, int b) {
    const int dr = a.red - r, dg = a.green - g, db = a.blue - b;
    return dr * dr + dg * dg + db * db;
}

int nearestLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
    return best;
}

void appendNumber(std::string& out, int n) {
    char buffer[12];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, result.ptr);
}

enum class Plane { foreground, background };

void appendColour(std::string& out, Plane plane, Rgb c, ColourDepth depth) {
    const bool foreground = plane == Plane::foreground;
    if (depth == ColourDepth::terminalDefault) {
        out += foreground ? "39" : "49";
        return;
    }
    out += foreground ? "38;" : "48;";
    if (depth == ColourDepth::indexed256) {
        out += "5;";
        appendNumber(out, nearest256(c));
        return;
    }
    out += "2;";
    appendNumber(out, c.red);
    out += ';';
    appendNumber(out, c.green);
    out += ';';
    appendNumber(out, c.blue);
}

// Glyphs every terminal draws one column wide. After anything else the
// cursor is put in place again, in case the terminal took two columns.
bool surelyNarrow(char32_t g) {
    return g < 0x300 || (g >= 0x2500 && g <= 0x259F) || (g >= 0x2800 && g <= 0x28FF);
}

}  // namespace

int nearest256(Rgb c) {
    const int r = nearestLevel(c.red), g = nearestLevel(c.green), b = nearestLevel(c.blue);
    const int cube = 16 + 36 * r + 6 * g + b;
    const int cubeDistance = distance(c, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
    const int average = (c.red + c.green + c.blue) / 3;
    int grey = average < 8 ? 0 : (average - 8 + 5) / 10;
    if (grey > 23) grey = 23;
    const int level = 8 + 10 * grey;
    return distance(c, level, level, level) < cubeDistance ? 232 + grey : cube;
}

void appendChanges(const CellGrid* shown, const CellGrid& wanted, ColourDepth depth,
                   std::string& out) {
    int cursorRow = -1, cursorColumn = -1;
    bool haveForeground = false, haveBackground = false;
    Rgb foreground, background;
    for (int row = 0; row < wanted.rows; ++row) {
        for (int column = 0; column < wanted.columns; ++column) {
            const Cell& cell = wanted.at(row, column);
            if (shown && shown->at(row, column) == cell) continue;
            if (row != cursorRow || column != cursorColumn) {
                out += "\x1b[";
                if (row == cursorRow && column > cursorColumn) {
                    appendNumber(out, column - cursorColumn);
                    out += 'C';
                } else {
                    appendNumber(out, row + 1);
                    out += ';';
                    appendNumber(out, column + 1);
                    out += 'H';
                }
            }
            // A blank shows only its background, so its foreground is left
            // as it stands.
            const bool needForeground =
                cell.glyph != U' ' && (!haveForeground || cell.foreground != foreground);
            const bool needBackground = !haveBackground || cell.background != background;
            if (needForeground || needBackground) {
                out += "\x1b[";
                if (needForeground) appendColour(out, Plane::foreground, cell.foreground, depth);
                if (needForeground && needBackground) out += ';';
                if (needBackground) appendColour(out, Plane::background, cell.background, depth);
                out += 'm';
                if (needForeground) foreground = cell.foreground, haveForeground = true;
                background = cell.background;
                haveBackground = true;
            }
            appendUtf8(out, cell.glyph);
            cursorRow = row;
            cursorColumn = column + 1;
            if (cursorColumn >= wanted.columns || !surelyNarrow(cell.glyph)) cursorRow = -1;
        }
    }
}

}  // namespace host::terminal
