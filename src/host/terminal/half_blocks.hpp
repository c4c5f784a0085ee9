#pragma once
// The picture in half-block cells, two pixel rows a cell.

#include <array>
#include <cstdint>
#include <vector>

#include "host/terminal/cell_grid.hpp"
#include "pc/vga.hpp"

namespace host::terminal {

// A rectangle of terminal cells.
struct Box {
    int row = 0, column = 0, columns = 0, rows = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// The largest box with the 4:3 shape of the picture on a CRT that fits the
// terminal, centred. cellAspect is a cell's width over its height.
Box pictureBox(int terminalColumns, int terminalRows, double cellAspect);

// The 320x200 picture as half-block cells: each cell shows two pixels, the
// upper one as the foreground of U+2580 and the lower one as its background
// (a blank with that background when both are the same). When the box is
// smaller than the picture, each half cell keeps the brightest of the pixels
// it covers, so that single-pixel stars never vanish.
class HalfBlocks {
  public:
    void draw(const pc::Vga& vga, Box box, CellGrid& grid);

  private:
    void resize(Box box);
    Box box_;
    std::vector<int> columnStart_;  // first source column of each cell column, and one past the end
    std::vector<int> rowStart_;     // first source row of each half row, and one past the end
    std::vector<int> bestIndex_;    // scratch: the brightest pixel of each half cell in a row
};

// The 8-bit intensity of each palette entry, and its brightness for the
// choice of the pixel a half cell keeps.
Rgb paletteColour(const pc::Rgb6& entry);
int brightness(Rgb c);
void paletteColours(const pc::Vga& vga, std::array<Rgb, 256>& colour, std::array<int, 256>& light);

// Source positions [start[i], start[i + 1]) for n parts of a length, every
// start inside it; enlarging, some parts are empty.
void split(int length, int parts, std::vector<int>& start);

// The brightest pixel (by `light` of its colour index) of a rectangle of
// the 320x200 picture, the first of them on a tie. An empty part of a split
// takes the source position at its start.
int brightestPixel(const std::uint8_t* picture, const std::array<int, 256>& light, int x0, int x1,
                   int y0, int y1);

}  // namespace host::terminal
