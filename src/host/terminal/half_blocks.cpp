/*
 * Fits a 4:3 box into the terminal and draws the picture there with two pixels stacked in each
 * cell. A draw turns the palette into colours and brightnesses, picks the brightest pixel for each
 * half cell along a half row, then writes the colours into the grid; the upper half is stored
 * first and the lower half settles the glyph. The splitting, palette and brightest-pixel helpers
 * also serve the dot cells.
 */
#include "host/terminal/half_blocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/dac.hpp"

namespace host::terminal {

void split(int length, int parts, std::vector<int>& start) {
    start.resize(static_cast<std::size_t>(parts + 1));
    // A length of 320 in 3 parts gives 0, 106, 213, 320. The division needs parts above 0, which
    // the draw methods ensure by returning early on an empty box.
    for (int i = 0; i <= parts; ++i)
        start[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<long>(i) * length / parts);
}

int brightestPixel(const std::uint8_t* picture, const std::array<int, 256>& light, int x0, int x1,
                   int y0, int y1) {
    // Enlarged, neighbouring parts share a source position.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    // Starting from a real pixel gives a valid index even where everything is black.
    int best = picture[y0 * pc::kPictureWidth + x0];
    int bestLight = light[static_cast<std::size_t>(best)];
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* line = picture + y * pc::kPictureWidth;
        for (int x = x0; x < x1; ++x) {
            const int p = line[x];
            if (light[static_cast<std::size_t>(p)] > bestLight)
                best = p, bestLight = light[static_cast<std::size_t>(p)];
        }
    }
    return best;
}

void paletteColours(const pc::Vga& vga, std::array<Rgb, 256>& colour, std::array<int, 256>& light) {
    for (std::size_t i = 0; i < 256; ++i) {
        colour[i] = paletteColour(vga.palette[i]);
        light[i] = brightness(colour[i]);
    }
}

Rgb paletteColour(const pc::Rgb6& e) {
    const pc::Rgb8 c = pc::dacColour(e);
    return Rgb{c.red, c.green, c.blue};
}

int brightness(Rgb c) {
    // Integer weights that add up to 1000, so the result runs from 0, for black alone, to 255000.
    return 299 * c.red + 587 * c.green + 114 * c.blue;
}

Box pictureBox(int terminalColumns, int terminalRows, double cellAspect) {
    if (terminalColumns <= 0 || terminalRows <= 0) return Box{};
    if (cellAspect <= 0) cellAspect = 0.5;
    // columns * cellAspect / rows = 4 / 3
    int rows = terminalRows;
    int columns = static_cast<int>(std::lround(4.0 * rows / (3.0 * cellAspect)));
    // At aspect 0.5, a terminal of 80x24 gets 64 columns by 24 rows, starting at column 8; in
    // 40x24 the 64 do not fit, so the width becomes 40 and the rows 15.
    if (columns > terminalColumns) {
        columns = terminalColumns;
        rows = std::max(1, static_cast<int>(std::lround(3.0 * cellAspect * columns / 4.0)));
        rows = std::min(rows, terminalRows);
    }
    columns = std::max(columns, 1);
    return Box{(terminalRows - rows) / 2, (terminalColumns - columns) / 2, columns, rows};
}

void HalfBlocks::resize(Box box) {
    box_ = box;
    split(pc::kPictureWidth, box.columns, columnStart_);
    split(pc::kPictureHeight, box.rows * 2, rowStart_);
    bestIndex_.assign(static_cast<std::size_t>(box.columns), 0);
}

void HalfBlocks::draw(const pc::Vga& vga, Box box, CellGrid& grid) {
    if (box.columns <= 0 || box.rows <= 0) return;
    if (!(box == box_) || columnStart_.empty()) resize(box);
    std::array<Rgb, 256> colour;
    std::array<int, 256> light;
    paletteColours(vga, colour, light);
    const std::uint8_t* picture = vga.picture.data();
    for (int half = 0; half < box.rows * 2; ++half) {
        const int y0 = rowStart_[static_cast<std::size_t>(half)];
        const int y1 = rowStart_[static_cast<std::size_t>(half + 1)];
        for (int c = 0; c < box.columns; ++c) {
            const int x0 = columnStart_[static_cast<std::size_t>(c)];
            const int x1 = columnStart_[static_cast<std::size_t>(c + 1)];
            bestIndex_[static_cast<std::size_t>(c)] =
                brightestPixel(picture, light, x0, x1, y0, y1);
        }
        const int row = box.row + half / 2;
        for (int c = 0; c < box.columns; ++c) {
            Cell& cell = grid.at(row, box.column + c);
            const Rgb rgb =
                colour[static_cast<std::size_t>(bestIndex_[static_cast<std::size_t>(c)])];
            // The upper half leaves its colour in the foreground, where the next pass over the
            // same row reads it, so the halves must be drawn in order.
            if (half % 2 == 0) {
                cell.foreground = rgb;
            } else if (rgb == cell.foreground) {
                cell = Cell{U' ', rgb, rgb};
            } else {
                cell = Cell{U'\u2580', cell.foreground, rgb};
            }
        }
    }
}

}  // namespace host::terminal
