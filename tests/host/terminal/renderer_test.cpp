// The pieces that turn the display into terminal cells and bytes.
#include <gtest/gtest.h>

#include "host/terminal/cell_grid.hpp"
#include "host/terminal/dot_cells.hpp"
#include "host/terminal/half_blocks.hpp"
#include "host/terminal/screen_layout.hpp"
#include "pc/video_bios.hpp"

namespace {

using namespace host::terminal;

// kWhite and kBlack are also what palette entries of 63 and 0 become as terminal colours; the
// dimmer entry of 20 in the picture tests becomes 81.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{170, 170, 170};

// The expected numbers follow the xterm palette: the cube is 16 + 36r + 6g + b over the levels 0,
// 95, 135, 175, 215 and 255, the ramp 232 + n for the grey 8 + 10n. So {95, 135, 175} gives 16 +
// 36 + 12 + 3 = 67, and 128 is ramp step 12, giving 244. The near white {250, 250, 248} lies
// closer to the cube's 255 than to the ramp's last grey of 238. Black must be 16, because users
// can redefine the first sixteen colours.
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
    // Grid positions count from 0 and the H sequence from 1, so cell (0, 1) is reached by 1;2H.
    // Two glyphs leave the cursor at column 3, hence 2C to column 5. The blank there changes the
    // background only, so the foreground is still white and the A has to set both colours again.
    EXPECT_EQ(out,
              "\x1b[1;2H\x1b[38;2;255;255;255;48;2;0;0;0m\u2580\u2580"
              "\x1b[2C\x1b[48;2;170;170;170m "
              "\x1b[2;1H\x1b[38;2;170;170;170;48;2;0;0;0mA");

    // Equal grids must give no bytes at all, not even a move or a colour reset.
    out.clear();
    appendChanges(&wanted, wanted, ColourDepth::direct, out);
    EXPECT_EQ(out, "");

    // A null first grid means that nothing is known of the screen: the cell is sent with its
    // position and both colours, even at the top left corner. The indexes are those nearest256
    // gives for white and black.
    CellGrid one(1, 1);
    one.at(0, 0) = Cell{U'\u2580', kWhite, kBlack};
    out.clear();
    appendChanges(nullptr, one, ColourDepth::indexed256, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;231;48;5;16m\u2580");
}

TEST(Renderer, AStarsOldCellIsBlankedOnTheWayToItsNewOne) {
    // Eight stars in two greys, each one cell further right: a move and a
    // blank beside every star, a colour for each grey; not a move for each
    // blank and each star.
    CellGrid shown(40, 8);
    for (Cell& c : shown.cells) c = Cell{U' ', kBlack, kBlack};
    CellGrid wanted = shown;
    for (int star = 0; star < 8; ++star) {
        // The greys alternate from row to row, so sending the rows in order would change the
        // foreground eight times. The count of three colours below holds only if stars of one grey
        // are written together.
        const Rgb grey = star % 2 ? kWhite : kGrey;
        const int column = 3 + 4 * star;
        shown.at(star, column) = Cell{U'\u2801', grey, kBlack};
        wanted.at(star, column + 1) = Cell{U'\u2801', grey, kBlack};
    }
    std::string out;
    appendChanges(&shown, wanted, ColourDepth::direct, out);
    // Moves are counted as runs: line feeds and a column make one.
    int moves = 0, colours = 0;
    bool moving = false;
    // Each pass takes one escape sequence, up to its final letter, or one plain byte. The letters
    // listed are the moves and m for colours; a new kind of sequence in the encoder needs its
    // final letter here, or the search runs on into the text behind it. Bytes of a glyph count as
    // neither and end a run of moves.
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::size_t end = i;
        if (out[i] == '\x1b') end = out.find_first_of("HGCDABm", i);
        const bool move =
            out[end] != 'm' && (end > i || out[i] == '\n' || out[i] == '\r' || out[i] == '\b');
        if (out[end] == 'm') ++colours;
        if (move && !moving) ++moves;
        moving = move;
        i = end;
    }
    EXPECT_EQ(moves, 8) << out;
    EXPECT_EQ(colours, 1 + 2) << out;  // the background, then each grey
}

// The aspect is a cell's width divided by its height. At 0.5, 50 rows are as tall as 100 columns
// are wide, so 4:3 asks for 133 columns, and (160 - 133) / 2 leaves 13 at the left. In 80x60 the
// width is the limit: 80 columns need 30 rows, with 15 above. An odd remainder is rounded down, as
// in the last case, where 47 spare columns give 23.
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

// Each half cell covers 32x20 pixels, so an average over its 640 pixels would make one star all
// but invisible; the brightest pixel has to win.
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
                // The upper half block paints its top in the foreground and its bottom in the
                // background. Pixel row 199 falls in the lower half of the last row, so the star
                // is the background colour; pixel 0, in an upper half, is the foreground.
                EXPECT_EQ(cell, (Cell{U'\u2580', kBlack, kWhite}));
            } else if (r == 0 && c == 0) {
                EXPECT_EQ(cell, (Cell{U'\u2580', Rgb{81, 81, 81}, kBlack}));
            } else {
                EXPECT_EQ(cell, (Cell{U' ', kBlack, kBlack})) << r << "," << c;
            }
        }
}

// Braille numbers its dots down the columns, so bit 1, the top right dot, becomes 0x08. Sextants
// keep the order of the bits but leave out the patterns that have older characters: blank, left
// half, right half and full. Hence 0x16 is 22 - 2 = 0x14 past the block's start, and 0x2B is 43 -
// 3 = 0x28. A sextant has six dots, so bits 6 and 7 must not affect it.
TEST(Renderer, DotCellGlyphs) {
    // Bit 2 * row + column of the cell's dots, row from the top.
    struct Case {
        unsigned bits;
        char32_t braille, sextant;
    };
    for (const Case& c : std::vector<Case>{{0x00, U'\u2800', U' '},
                                           {0x01, U'\u2801', U'\U0001FB00'},
                                           {0x02, U'\u2808', U'\U0001FB01'},
                                           {0x04, U'\u2802', U'\U0001FB03'},
                                           {0x15, U'\u2807', U'\u258C'},
                                           {0x16, U'\u280E', U'\U0001FB14'},
                                           {0x2A, U'\u2838', U'\u2590'},
                                           {0x2B, U'\u2839', U'\U0001FB28'},
                                           {0x3E, U'\u283E', U'\U0001FB3B'},
                                           {0x3F, U'\u283F', U'\u2588'},
                                           {0x40, U'\u2840', U' '},
                                           {0xFF, U'\u28FF', U'\u2588'}}) {
        EXPECT_EQ(brailleGlyph(c.bits), c.braille) << c.bits;
        EXPECT_EQ(sextantGlyph(c.bits), c.sextant) << c.bits;
    }
}

TEST(Renderer, DotCellsLightTheDotsOverStarsInTheBrightestStarsColour) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);
    for (auto& entry : vga.palette) entry = {63, 63, 63};
    vga.palette[0] = {0, 0, 0};
    vga.palette[5] = {20, 20, 20};
    // This star stays for all the cases and checks that the last pixel reaches the last dot of the
    // last cell.
    vga.picture[199 * 320 + 319] = 5;
    struct Case {
        DotCells::Kind kind;
        Box box;
        int brightX, brightY, dimX, dimY;  // two stars in one cell
        int row, column;                   // that cell
        char32_t glyph;
        char32_t corner;  // the bottom right cell
    };
    // A dot row d starts at pixel row d * 200 / dot rows, rounded down. In the sextant case there
    // are 120 dot rows, starting at pixels 0, 1, 3 and 5: the star at y = 3 lights dot row 2 and
    // the one at y = 1 dot row 1, bits 5 and 2, pattern 0x24. In the enlarged case dot rows 6 and
    // 7 both start at pixel row 5, so the bright star lights two dots.
    const Case cases[] = {
        // One dot a pixel across, two down.
        {DotCells::Kind::braille, Box{0, 0, 160, 25}, 3, 5, 2, 4, 0, 1, U'\u2824', U'\u2880'},
        {DotCells::Kind::braille, Box{0, 0, 160, 50}, 3, 5, 2, 4, 1, 1, U'\u2811', U'\u2880'},
        // Enlarged: 240 dot rows, some sharing a pixel row (5 here).
        {DotCells::Kind::braille, Box{2, 20, 160, 60}, 3, 5, 2, 4, 1, 1, U'\u28A2', U'\u2880'},
        {DotCells::Kind::sextants, Box{0, 0, 160, 40}, 3, 3, 2, 1, 0, 1, U'\U0001FB22',
         U'\U0001FB1E'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.rows);
        vga.picture[static_cast<std::size_t>(c.brightY * 320 + c.brightX)] = 9;
        vga.picture[static_cast<std::size_t>(c.dimY * 320 + c.dimX)] = 5;
        CellGrid grid(c.box.column + c.box.columns, c.box.row + c.box.rows);
        DotCells dots;
        dots.draw(vga, c.box, c.kind, grid);
        for (int r = 0; r < c.box.rows; ++r)
            for (int col = 0; col < c.box.columns; ++col) {
                const Cell& cell = grid.at(c.box.row + r, c.box.column + col);
                if (r == c.row && col == c.column)
                    EXPECT_EQ(cell, (Cell{c.glyph, kWhite, kBlack}));
                else if (r == c.box.rows - 1 && col == c.box.columns - 1)
                    EXPECT_EQ(cell, (Cell{c.corner, Rgb{81, 81, 81}, kBlack}));
                else
                    EXPECT_EQ(cell, (Cell{U' ', kBlack, kBlack})) << r << "," << col;
            }
        // The cases share one picture, so a star left here would light a cell that the next case
        // expects blank.
        vga.picture[static_cast<std::size_t>(c.brightY * 320 + c.brightX)] = 0;
        vga.picture[static_cast<std::size_t>(c.dimY * 320 + c.dimX)] = 0;
    }
}

TEST(Renderer, TextOverThePictureAndTheNoticeForASmallTerminal) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);  // a 40x25 grid over the picture
    vga.cell(24, 39).character = 'X';
    ScreenLayout layout;
    CellScreen s = layout.compose(vga, 80, 25, PictureMethod::halfBlocks, 0.5);
    // The picture is 67x25 cells from column 6; the last text cell lands in
    // its last row, towards its right edge.
    EXPECT_EQ(s.grid.at(24, 6 + 39 * 67 / 40).glyph, U'X');
    EXPECT_FALSE(s.cursorVisible);

    s = layout.compose(vga, 40, 10, PictureMethod::halfBlocks, 0.5);
    std::string text;
    for (const Cell& c : s.grid.cells) text += static_cast<char>(c.glyph);
    // The grid is read row after row, so a line break in the notice would put padding between its
    // words; short pieces are searched for instead of the whole sentence.
    EXPECT_NE(text.find("enlarge the"), std::string::npos);
    EXPECT_NE(text.find("40x25"), std::string::npos);

    pc::biosSetMode(vga, pc::kBiosText80);
    vga.cell(0, 0).character = 0x01;  // a control code shows as its symbol
    vga.cursorVisible = true;
    vga.cursorRow = 3;
    vga.cursorColumn = 7;
    vga.cursorShape = pc::CursorShape::lowerHalf;
    // Text mode is drawn as cells even when the method is kitty, so there is no image box. The
    // text starts at the terminal's top left corner, uncentred, and the cursor keeps the display's
    // own row and column.
    s = layout.compose(vga, 100, 40, PictureMethod::kitty, 0.5);
    EXPECT_EQ(s.grid.at(0, 0), (Cell{U'\u263A', kGrey, kBlack}));
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(s.cursorColumn, 7);
    EXPECT_EQ(s.cursorShape, pc::CursorShape::lowerHalf);
    EXPECT_FALSE(s.imageBox);
}

TEST(Renderer, ATerminalPastTheBoundGetsANoticeInABoundedGrid) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);
    vga.picture[0] = 15;
    ScreenLayout layout;
    struct Case {
        int columns, rows;
        bool tooLarge;
    };
    // Either dimension alone can pass the bound, and exactly the maximum is still accepted.
    // Without the clamp, 65535x65535 would ask for more than four billion cells.
    for (const Case c : {Case{65535, 65535, true}, Case{10000, 10000, true}, Case{1001, 40, true},
                         Case{80, 1001, true}, Case{kMaxColumns, kMaxRows, false}}) {
        for (const PictureMethod method : {PictureMethod::kitty, PictureMethod::cellsForSize}) {
            const CellScreen s = layout.compose(vga, c.columns, c.rows, method, 0.5);
            EXPECT_EQ(s.grid.columns, std::min(c.columns, kMaxColumns)) << c.columns;
            EXPECT_EQ(s.grid.rows, std::min(c.rows, kMaxRows)) << c.rows;
            EXPECT_EQ(s.grid.cells.size(), static_cast<std::size_t>(s.grid.columns) *
                                               static_cast<std::size_t>(s.grid.rows));
            std::string top;
            // Sixty columns hold the 47 characters of the notice, and the narrowest terminal here
            // has 80, so the notice can be compared within the first row.
            for (int col = 0; col < 60 && col < s.grid.columns; ++col)
                top += static_cast<char>(s.grid.at(0, col).glyph);
            // The comparison works both ways: the notice has to be there when the terminal is too
            // large and absent when it is at the limit.
            EXPECT_EQ(top.rfind(tooLargeNotice(), 0) == 0, c.tooLarge)
                << c.columns << "x" << c.rows << ": " << top;
            if (c.tooLarge) {
                EXPECT_FALSE(s.imageBox);
                EXPECT_FALSE(s.cursorVisible);
            }
        }
    }
    EXPECT_EQ(tooLargeNotice(), "Please shrink the terminal to 1000x1000 or less");
}

}  // namespace
