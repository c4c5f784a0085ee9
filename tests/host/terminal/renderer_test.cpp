// The pieces that turn the display into terminal cells and bytes.
#include <gtest/gtest.h>

#include "host/terminal/cell_grid.hpp"
#include "host/terminal/half_blocks.hpp"
#include "host/terminal/screen_layout.hpp"
#include "pc/video_bios.hpp"

namespace {

using namespace host::terminal;

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{170, 170, 170};

TEST(Renderer, Nearest256PicksTheCubeOrTheGreyRamp) {
    struct Case {
        Rgb colour;
        int index;
    };
    for (const Case& c : std::vector<Case>{{kBlack, 16},
                                           {kWhite, 231},
                                           {{255, 0, 0}, 196},
                                           {{128, 128, 128}, 244},
                                           {{95, 135, 175}, 67},
                                           {{8, 8, 8}, 232},
                                           {{250, 250, 248}, 231}})
        EXPECT_EQ(nearest256(c.colour), c.index)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
}

TEST(Renderer, OnlyChangedCellsAreSentWithTheMovesAndColoursTheyNeed) {
    CellGrid shown(6, 2);
    for (Cell& c : shown.cells) c = Cell{U' ', kGrey, kBlack};
    CellGrid wanted = shown;
    wanted.at(0, 1) = Cell{U'\u2580', kWhite, kBlack};
    wanted.at(0, 2) = Cell{U'\u2580', kWhite, kBlack};  // right behind: no move, no colour
    wanted.at(0, 5) = Cell{U' ', kGrey, kGrey};         // a blank needs its background only
    wanted.at(1, 0) = Cell{U'A', kGrey, kBlack};
    std::string out;
    appendChanges(&shown, wanted, ColourDepth::direct, out);
    EXPECT_EQ(out,
              "\x1b[1;2H\x1b[38;2;255;255;255;48;2;0;0;0m\u2580\u2580"
              "\x1b[2C\x1b[48;2;170;170;170m "
              "\x1b[2;1H\x1b[38;2;170;170;170;48;2;0;0;0mA");

    out.clear();
    appendChanges(&wanted, wanted, ColourDepth::direct, out);
    EXPECT_EQ(out, "");

    CellGrid one(1, 1);
    one.at(0, 0) = Cell{U'\u2580', kWhite, kBlack};
    out.clear();
    appendChanges(nullptr, one, ColourDepth::indexed256, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;231;48;5;16m\u2580");
}

TEST(Renderer, ThePictureTakesTheLargest4To3BoxCentred) {
    struct Case {
        int columns, rows;
        double aspect;
        Box box;
    };
    for (const Case& c : std::vector<Case>{{160, 50, 0.5, {0, 13, 133, 50}},
                                           {100, 30, 0.5, {0, 10, 80, 30}},
                                           {80, 60, 0.5, {15, 0, 80, 30}},
                                           {80, 25, 1.0, {0, 23, 33, 25}}}) {
        const Box b = pictureBox(c.columns, c.rows, c.aspect);
        EXPECT_EQ(b, c.box) << c.columns << "x" << c.rows << ": " << b.row << "," << b.column << " "
                            << b.columns << "x" << b.rows;
    }
}

TEST(Renderer, ASinglePixelStarSurvivesTheDownscale) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);
    vga.palette[0] = {0, 0, 0};
    vga.palette[9] = {63, 63, 63};
    vga.palette[5] = {20, 20, 20};
    vga.picture[199 * 320 + 317] = 9;  // the bottom right corner
    vga.picture[199 * 320 + 316] = 5;  // a dimmer neighbour in the same half cell
    vga.picture[0] = 5;
    CellGrid grid(10, 5);
    HalfBlocks halfBlocks;
    halfBlocks.draw(vga, Box{0, 0, 10, 5}, grid);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c) {
            const Cell& cell = grid.at(r, c);
            if (r == 4 && c == 9) {
                EXPECT_EQ(cell, (Cell{U'\u2580', kBlack, kWhite}));
            } else if (r == 0 && c == 0) {
                EXPECT_EQ(cell, (Cell{U'\u2580', Rgb{81, 81, 81}, kBlack}));
            } else {
                EXPECT_EQ(cell, (Cell{U' ', kBlack, kBlack})) << r << "," << c;
            }
        }
}

TEST(Renderer, TextOverThePictureAndTheNoticeForASmallTerminal) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);  // a 40x25 grid over the picture
    vga.cell(24, 39).character = 'X';
    ScreenLayout layout;
    Screen s = layout.compose(vga, 80, 25, PictureMethod::halfBlocks, 0.5);
    // The picture is 67x25 cells from column 6; the last text cell lands in
    // its last row, towards its right edge.
    EXPECT_EQ(s.grid.at(24, 6 + 39 * 67 / 40).glyph, U'X');
    EXPECT_FALSE(s.cursorVisible);

    s = layout.compose(vga, 40, 10, PictureMethod::halfBlocks, 0.5);
    std::string text;
    for (const Cell& c : s.grid.cells) text += static_cast<char>(c.glyph);
    EXPECT_NE(text.find("enlarge the"), std::string::npos);
    EXPECT_NE(text.find("40x25"), std::string::npos);

    pc::biosSetMode(vga, pc::kBiosText80);
    vga.cell(0, 0).character = 0x01;  // a control code shows as its symbol
    vga.cursorVisible = true;
    vga.cursorRow = 3;
    vga.cursorColumn = 7;
    vga.cursorShape = pc::CursorShape::lowerHalf;
    s = layout.compose(vga, 100, 40, PictureMethod::kitty, 0.5);
    EXPECT_EQ(s.grid.at(0, 0), (Cell{U'\u263A', kGrey, kBlack}));
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(s.cursorColumn, 7);
    EXPECT_EQ(s.cursorShape, pc::CursorShape::lowerHalf);
    EXPECT_FALSE(s.imageBox);
}

}  // namespace
