/*
 * Builds a pc::Vga by direct writes and BIOS calls, has composeFrame turn it into 32-bit pixels,
 * and compares sizes and chosen pixels with what the screen should show. Glyph checks take vgaFont
 * as the reference, so the font has its own test first. Several tests pass one Frame through
 * composeFrame again after the mode or text changed, so its width and height must follow the new
 * picture.
 */
#include "host/display_frame.hpp"

#include <gtest/gtest.h>

#include "host/vga_font.hpp"
#include "pc/video_bios.hpp"

namespace {

using host::BlinkPhase;
using host::composeFrame;
using host::Frame;
using host::vgaFont;

constexpr std::uint32_t kBlack = 0xFF000000u, kLightGrey = 0xFFAAAAAAu;

// Does no range check: an x at or past the width lands in a later row, so callers keep to the size
// they have just asserted.
std::uint32_t at(const Frame& f, int x, int y) {
    return f.pixels[static_cast<std::size_t>(y * f.width + x)];
}

// Whether the cell at pixel (x, y) shows `code`'s glyph, each glyph column
// `stretch` pixels wide.
bool showsGlyph(const Frame& f, int x, int y, std::uint8_t code, int stretch = 1) {
    // Unlit dots must be black as well, so this works just for light grey on black. The ninth
    // column of a text cell is not looked at.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8 * stretch; ++column) {
            // Bit 0x80 is the leftmost dot. With a stretch of 2, columns 0 and 1 both test 0x80,
            // and columns 2 and 3 test 0x40.
            const bool on =
                vgaFont()[code][static_cast<std::size_t>(row)] & (0x80 >> (column / stretch));
            if (at(f, x + column, y + row) != (on ? kLightGrey : kBlack)) return false;
        }
    return true;
}

TEST(DisplayFrame, TheFontHasEveryGlyphOfTheCharacterSet) {
    for (int code = 0; code < 256; ++code) {
        const auto& g = vgaFont()[static_cast<std::size_t>(code)];
        const bool blank = std::all_of(g.begin(), g.end(), [](std::uint8_t r) { return r == 0; });
        // The comparison works both ways: a missing glyph fails, and so does a dot in one of the
        // three codes that must stay blank.
        EXPECT_EQ(blank, code == 0 || code == 0x20 || code == 0xFF) << code;
    }
    EXPECT_TRUE(std::all_of(vgaFont()[0xDB].begin(), vgaFont()[0xDB].end(),
                            [](std::uint8_t r) { return r == 0xFF; }));
    EXPECT_NE(vgaFont()['A'], vgaFont()['B']);
}

TEST(DisplayFrame, TextModesInNineByCells) {
    pc::Vga vga;
    pc::biosWriteCell(vga, 0, 0, 'A');
    pc::biosWriteCell(vga, 0, 1, 0xC4);  // a horizontal line, joined to its neighbour
    pc::biosWriteCell(vga, 0, 2, 0xC4);
    pc::biosWriteCell(vga, 1, 0, 0xB2);        // a shade, not a line: the ninth column stays dark
    pc::biosWriteCell(vga, 2, 79, 'x', 0x1E);  // yellow on blue
    vga.cursorVisible = false;
    Frame f;
    composeFrame(vga, {}, f);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 400);
    EXPECT_EQ(f.squareWidth, 720);
    EXPECT_TRUE(showsGlyph(f, 0, 0, 'A'));
    EXPECT_TRUE(showsGlyph(f, 9, 0, 0xC4));
    // These counts keep the loop from passing on darkness: pixels 16 and 17 would also agree if
    // the line were never drawn, and the shade's dark ninth column means something only if its
    // eighth is lit somewhere.
    int joined = 0, shadeEdge = 0;
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(at(f, 8, row), kBlack);
        EXPECT_EQ(at(f, 17, row), at(f, 16, row)) << row;
        joined += at(f, 17, row) == kLightGrey;
        EXPECT_EQ(at(f, 8, 16 + row), kBlack);
        shadeEdge += at(f, 7, 16 + row) == kLightGrey;
    }
    EXPECT_GT(joined, 0);
    EXPECT_GT(shadeEdge, 0);
    EXPECT_TRUE(std::any_of(f.pixels.begin(), f.pixels.end(),
                            [](std::uint32_t p) { return p == 0xFFFFFF55u; }));
    // Column 79 starts at pixel 711 and cell row 2 at pixel row 32, a corner that the glyph of x
    // leaves to the background.
    EXPECT_EQ(at(f, 79 * 9, 32), 0xFF0000AAu);  // the blue background

    // Set by hand, without biosSetMode, so the mode, the column count and the size of the text
    // must be changed together. 40 cells of 9 dots give 360.
    vga.biosMode = pc::kBiosText40;
    vga.columns = 40;
    vga.text.assign(40 * 25, {});
    composeFrame(vga, {}, f);
    EXPECT_EQ(f.width, 360);
    EXPECT_EQ(f.squareWidth, 720);  // sent with doubled dots
}

TEST(DisplayFrame, CursorShapesAndBlinking) {
    pc::Vga vga;
    vga.cursorRow = 2;
    vga.cursorColumn = 5;
    const int x = 5 * 9, y = 2 * 16;
    // Samples one dot column of the cell from top to bottom, one character a row. It holds vga by
    // reference, so each call sees the cursor settings made just before it.
    auto litRows = [&](BlinkPhase blink) {
        Frame f;
        composeFrame(vga, blink, f);
        std::string rows;
        for (int row = 0; row < 16; ++row) rows += at(f, x + 4, y + row) == kLightGrey ? '#' : '.';
        EXPECT_EQ(at(f, x + 8, y + 15), at(f, x + 4, y + 15));  // over the whole cell
        return rows;
    };
    EXPECT_EQ(litRows({true, true}), "...............#");
    vga.cursorShape = pc::CursorShape::lowerHalf;
    EXPECT_EQ(litRows({true, true}), "........########");
    EXPECT_EQ(litRows({false, true}), "................");
    vga.cursorVisible = false;
    EXPECT_EQ(litRows({true, true}), "................");

    // The cursor changes every 8 frames of 70 Hz, blinking text every 16.
    EXPECT_TRUE(host::blinkPhaseAt(0.0).cursorOn);
    // Half a frame past the change, so rounding at the boundary cannot tip the result.
    EXPECT_FALSE(host::blinkPhaseAt(8.5 / 70).cursorOn);
    EXPECT_TRUE(host::blinkPhaseAt(8.5 / 70).textOn);
    EXPECT_FALSE(host::blinkPhaseAt(16.5 / 70).textOn);

    // Attribute 0x87 is the blink bit over 7, light grey on black, which is what showsGlyph
    // expects in the lit phase.
    pc::biosWriteCell(vga, 0, 0, 'A', 0x87);
    Frame f;
    composeFrame(vga, {true, false}, f);
    EXPECT_TRUE(std::all_of(f.pixels.begin(), f.pixels.begin() + 8,
                            [](std::uint32_t p) { return p == kBlack; }));
    composeFrame(vga, {true, true}, f);
    EXPECT_TRUE(showsGlyph(f, 0, 0, 'A'));
}

TEST(DisplayFrame, GraphicsModesAndTheTextOverThem) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);
    vga.palette[5] = {63, 32, 1};
    // The picture is stored row by row, 320 bytes each: byte 1 is pixel (1, 0) and the last byte
    // is pixel (319, 199).
    vga.picture[1] = 5;
    vga.picture[pc::kPictureBytes - 1] = 5;
    Frame f;
    composeFrame(vga, {}, f);
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 200);
    // 63 becomes 0xFF, 32 becomes 0x82 and 1 becomes 0x04.
    EXPECT_EQ(at(f, 1, 0), 0xFFFF8204u);  // 6-bit components scaled to 8 bits
    EXPECT_EQ(at(f, 319, 199), 0xFFFF8204u);
    EXPECT_EQ(at(f, 0, 0), kBlack);

    // An error report on the graphics screen: the picture at the doubled
    // size, the characters over it in 16x16 cells.
    pc::biosWriteCell(vga, 0, 1, 'E');
    composeFrame(vga, {}, f);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 400);
    EXPECT_EQ(f.squareWidth, 640);
    EXPECT_TRUE(showsGlyph(f, 16, 0, 'E', 2));
    // The last picture pixel now covers a block of two by two, from (638, 398) to (639, 399).
    EXPECT_EQ(at(f, 638, 398), 0xFFFF8204u);
    EXPECT_EQ(at(f, 639, 399), 0xFFFF8204u);

    pc::biosSetMode(vga, pc::kBiosGraphics640);
    composeFrame(vga, {}, f);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    // Neither the coloured dots nor the E may survive the change of mode.
    EXPECT_TRUE(
        std::all_of(f.pixels.begin(), f.pixels.end(), [](std::uint32_t p) { return p == kBlack; }));
    // The last cell of an 80 by 30 grid; cells here are 8 dots wide, so it starts at (632, 464).
    pc::biosWriteCell(vga, 29, 79, 'Z');
    composeFrame(vga, {}, f);
    EXPECT_TRUE(showsGlyph(f, 79 * 8, 29 * 16, 'Z'));
}

}  // namespace
