#include "host/terminal/cell_grid.hpp"

#include <algorithm>
#include <array>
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

namespace {

// A colour as the terminal will show it at the depth in use: two colours
// that come out the same need no change between them.
std::uint32_t shade(Rgb c, ColourDepth depth) {
    const std::uint32_t packed =
        static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
    switch (depth) {
        case ColourDepth::terminalDefault:
            return 0;
        case ColourDepth::indexed256: {
            // A frame has few colours and asks for each many times.
            struct Entry {
                std::uint32_t packed = ~0u, index = 0;
            };
            thread_local std::array<Entry, 1024> cache;
            Entry& e = cache[(packed ^ packed >> 10 ^ packed >> 20) & 1023];
            if (e.packed != packed) e = {packed, static_cast<std::uint32_t>(nearest256(c))};
            return e.index;
        }
        case ColourDepth::direct:
            break;
    }
    return packed;
}

// A blank shows only its background.
bool looksTheSame(const Cell& a, const Cell& b, ColourDepth depth) {
    if (a == b) return true;
    if (a.glyph != b.glyph || shade(a.background, depth) != shade(b.background, depth))
        return false;
    return a.glyph == U' ' || shade(a.foreground, depth) == shade(b.foreground, depth);
}

// Writes cells one after another, keeping track of where the cursor is and
// which colours are set, so that each cell costs only what it changes.
class CellWriter {
  public:
    // With `pending` (the cells still to be written, which may be written
    // over meanwhile), gaps of a few cells are filled rather than moved over.
    CellWriter(const CellGrid& grid, ColourDepth depth, std::string& out,
               std::vector<char>* pending = nullptr)
        : grid_(grid), depth_(depth), out_(out), pending_(pending) {}

    void write(int row, int column) {
        const Cell& cell = grid_.at(row, column);
        if (pending_) (*pending_)[index(row, column)] = 0;
        moveTo(row, column);
        setColours(cell);
        appendUtf8(out_, cell.glyph);
        row_ = row;
        column_ = column + 1;
        // After the last column the cursor waits to wrap; after a glyph that
        // may be wide it is wherever the terminal put it.
        if (column_ >= grid_.columns || !surelyNarrow(cell.glyph)) row_ = -1;
    }

  private:
    // A cell that shows the same when written again with the colours as
    // they stand: one byte instead of a move over it.
    bool rewritable(const Cell& cell) const {
        return cell.glyph == U' ' && haveBackground_ &&
               shade(cell.background, depth_) == background_;
    }
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(grid_.columns) +
               static_cast<std::size_t>(column);
    }
    // A blank may go over a cell that shows blank anyway or is written later.
    bool fillable(int row, int column) const {
        return haveBackground_ &&
               ((*pending_)[index(row, column)] != 0 || rewritable(grid_.at(row, column)));
    }

    void moveTo(int row, int column) {
        if (row == row_ && column == column_) return;
        if (row == row_ && column == column_ + 1 && rewritable(grid_.at(row, column_))) {
            out_ += ' ';
            if (pending_) (*pending_)[index(row, column_)] = 0;  // done with, as below
            return;
        }
        if (pending_ && row == row_ && column > column_ && column - column_ <= 4) {
            bool fill = true;
            for (int c = column_; c < column && fill; ++c) fill = fillable(row, c);
            if (fill) {
                out_.append(static_cast<std::size_t>(column - column_), ' ');
                // A blank written in passing is done with.
                for (int c = column_; c < column; ++c)
                    if (rewritable(grid_.at(row, c))) (*pending_)[index(row, c)] = 0;
                return;
            }
        }
        std::string best = "\x1b[";
        appendNumber(best, row + 1);
        best += ';';
        appendNumber(best, column + 1);
        best += 'H';
        if (row_ >= 0 && row == row_ && column > column_) {
            best.clear();
            appendSideways(best, column_, column);
        } else if (row_ >= 0 && row >= row_ && row - row_ <= 3) {
            // Line feeds (the terminal's output is not translated) keep the
            // column; then right, left, or a carriage return and right.
            std::string straight(static_cast<std::size_t>(row - row_), '\n');
            std::string fromStart = straight;
            appendSideways(straight, column_, column);
            fromStart += '\r';
            appendSideways(fromStart, 0, column);
            // Or to the column by its number.
            std::string toColumn(static_cast<std::size_t>(row - row_), '\n');
            toColumn += "\x1b[";
            appendNumber(toColumn, column + 1);
            toColumn += 'G';
            if (straight.size() < best.size()) best = std::move(straight);
            if (fromStart.size() < best.size()) best = std::move(fromStart);
            if (toColumn.size() < best.size()) best = std::move(toColumn);
        }
        out_ += best;
    }

    static void appendSideways(std::string& s, int from, int to) {
        if (to == from) return;
        // Backspaces for a short way left; a count of one goes without saying.
        if (to < from && from - to <= 3) {
            s.append(static_cast<std::size_t>(from - to), '\b');
            return;
        }
        s += "\x1b[";
        if (std::abs(to - from) > 1) appendNumber(s, std::abs(to - from));
        s += to > from ? 'C' : 'D';
    }

    void setColours(const Cell& cell) {
        // A blank shows only its background, so its foreground is left as
        // it stands.
        const std::uint32_t foreground = shade(cell.foreground, depth_);
        const std::uint32_t background = shade(cell.background, depth_);
        const bool needForeground =
            cell.glyph != U' ' && (!haveForeground_ || foreground != foreground_);
        const bool needBackground = !haveBackground_ || background != background_;
        if (!needForeground && !needBackground) return;
        out_ += "\x1b[";
        if (needForeground) appendColour(out_, Plane::foreground, cell.foreground, depth_);
        if (needForeground && needBackground) out_ += ';';
        if (needBackground) appendColour(out_, Plane::background, cell.background, depth_);
        out_ += 'm';
        if (needForeground) foreground_ = foreground, haveForeground_ = true;
        background_ = background;
        haveBackground_ = true;
    }

    const CellGrid& grid_;
    ColourDepth depth_;
    std::string& out_;
    std::vector<char>* pending_;
    int row_ = -1, column_ = -1;
    bool haveForeground_ = false, haveBackground_ = false;
    std::uint32_t foreground_ = 0, background_ = 0;
};

// The colours a cell needs set: a blank's foreground does not matter. The
// blanks come first, so the cells written after them may be blanked in
// passing.
std::uint64_t colourKey(const Cell& c, ColourDepth depth) {
    const std::uint64_t foreground = c.glyph == U' ' ? 0 : shade(c.foreground, depth) + 1;
    return foreground << 24 | shade(c.background, depth);
}

// How far along its row a blank looks for a drawn cell to go with.
constexpr int kBlankReach = 4;

// The keys the changed cells are written by. A blank shows whatever
// foreground is set, so it goes with a drawn cell close by on its row (a
// star's old cell beside its new one) and costs a byte or two there instead
// of a move of its own.
std::vector<std::uint64_t> groupKeys(const CellGrid& wanted,
                                     const std::vector<std::size_t>& changed,
                                     const std::vector<char>& pending, ColourDepth depth) {
    const auto columns = static_cast<std::size_t>(wanted.columns);
    std::vector<std::uint64_t> keys(changed.size());
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const std::size_t i = changed[k];
        const Cell& cell = wanted.cells[i];
        keys[k] = colourKey(cell, depth);
        if (cell.glyph != U' ') continue;
        const std::size_t column = i % columns;
        const std::uint32_t background = shade(cell.background, depth);
        for (std::size_t d = 1; d <= kBlankReach; ++d) {
            const auto drawnWith = [&](std::size_t j) {
                const Cell& other = wanted.cells[j];
                return pending[j] && other.glyph != U' ' &&
                       shade(other.background, depth) == background;
            };
            if (column >= d && drawnWith(i - d)) {
                keys[k] = colourKey(wanted.cells[i - d], depth);
                break;
            }
            if (column + d < columns && drawnWith(i + d)) {
                keys[k] = colourKey(wanted.cells[i + d], depth);
                break;
            }
        }
    }
    return keys;
}

}  // namespace

void appendChanges(const CellGrid* shown, const CellGrid& wanted, ColourDepth depth,
                   std::string& out) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < wanted.cells.size(); ++i)
        if (!shown || !looksTheSame(shown->cells[i], wanted.cells[i], depth)) changed.push_back(i);
    if (changed.empty()) return;
    const auto columns = static_cast<std::size_t>(wanted.columns);

    // In reading order the cursor moves least; by colour the colours change
    // least, which pays where many cells share few colours (a star field's
    // greys). Whichever is shorter goes out.
    std::string inOrder;
    CellWriter reading(wanted, depth, inOrder);
    for (const std::size_t i : changed)
        reading.write(static_cast<int>(i / columns), static_cast<int>(i % columns));

    std::vector<char> pending(wanted.cells.size(), 0);
    for (const std::size_t i : changed) pending[i] = 1;
    const std::vector<std::uint64_t> keys = groupKeys(wanted, changed, pending, depth);
    std::vector<std::size_t> order(changed.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::string grouped;
    CellWriter colours(wanted, depth, grouped, &pending);
    for (const std::size_t k : order) {
        const std::size_t i = changed[k];
        if (pending[i]) colours.write(static_cast<int>(i / columns), static_cast<int>(i % columns));
    }

    // Reading order unless the other saves a good part: terminals that
    // draw as the bytes come (without synchronized updates) then still
    // draw top to bottom.
    out += grouped.size() + grouped.size() / 8 < inOrder.size() ? grouped : inOrder;
}

}  // namespace host::terminal
