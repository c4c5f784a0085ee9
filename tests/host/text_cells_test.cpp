// The window, the terminal and the text left behind read the PC's text
// cells the same way.
#include "host/text_cells.hpp"

#include <gtest/gtest.h>

#include "host/cp437.hpp"
#include "host/final_screen.hpp"
#include "host/terminal/screen_layout.hpp"
#include "host/utf8.hpp"
#include "host/display_frame.hpp"
#include "pc/video_bios.hpp"

namespace {

using host::terminal::PictureMethod;
using host::terminal::Rgb;

std::uint32_t argb(Rgb c) {
    return 0xFF000000u | std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

struct CharacterCase {
    std::uint8_t character;
    bool blank;
};
constexpr CharacterCase kCharacters[] = {
    {0x00, true}, {' ', true}, {0xFF, true}, {'X', false}, {0xDB, false}, {0x01, false},
};

TEST(TextCells, BlankCellsOverThePictureLeaveItShowingInBothHosts) {
    constexpr Rgb kRed{255, 0, 0};
    for (const auto& [character, blank] : kCharacters) {
        pc::Vga vga;
        pc::biosSetMode(vga, pc::kBiosGraphics320);
        vga.palette[9] = {63, 0, 0};
        vga.picture.fill(9);
        vga.cell(24, 39).character = 'E';  // some text on the picture, so it is drawn over it
        vga.cell(0, 0).character = character;

        host::Frame frame;
        host::composeFrame(vga, {}, frame);
        ASSERT_EQ(frame.width, 640);
        bool pictureShows = true;  // in the window's 16x16 cell at the top left
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pictureShows =
                    pictureShows &&
                    frame.pixels[static_cast<std::size_t>(y * frame.width + x)] == argb(kRed);
        EXPECT_EQ(pictureShows, blank) << "window, character " << int(character);

        host::terminal::ScreenLayout layout;
        const host::terminal::CellScreen screen =
            layout.compose(vga, 80, 25, PictureMethod::halfBlocks, 0.5);
        const host::terminal::Cell& cell = screen.grid.at(0, 6);  // the picture's first cell
        if (blank) {
            EXPECT_EQ(cell.background, kRed) << "terminal, character " << int(character);
        } else {
            EXPECT_EQ(cell.glyph, host::cp437ToUnicode(character)) << int(character);
            EXPECT_EQ(cell.background, (Rgb{0, 0, 0})) << int(character);
        }
    }
}

TEST(TextCells, BlankCellsEndTheLinesLeftBehind) {
    for (const auto& [character, blank] : kCharacters) {
        pc::Vga vga;
        vga.cell(0, 0).character = 'A';
        vga.cell(0, 1).character = character;
        vga.cell(1, 0).character = character;
        std::string shown;
        host::appendUtf8(shown, character == 0 ? U' ' : host::cp437ToUnicode(character));
        EXPECT_EQ(host::finalScreenText(vga), blank ? "A\n" : "A" + shown + "\n" + shown + "\n")
            << int(character);
    }
}

TEST(TextCells, TheSixteenTextColoursAreTheSameInBothHosts) {
    pc::Vga vga;
    vga.cursorVisible = false;
    for (int foreground = 0; foreground < 16; ++foreground)
        for (int background = 0; background < 8; ++background) {
            const auto attribute = static_cast<std::uint8_t>(background << 4 | foreground);
            // A full block shows only the foreground, a space only the background.
            vga.cell(0, 0) = {0xDB, attribute};
            vga.cell(0, 1) = {' ', attribute};

            host::Frame frame;
            host::composeFrame(vga, {}, frame);
            host::terminal::ScreenLayout layout;
            const host::terminal::CellScreen screen =
                layout.compose(vga, 80, 25, PictureMethod::halfBlocks, 0.5);
            EXPECT_EQ(frame.pixels[0], argb(screen.grid.at(0, 0).foreground)) << foreground;
            EXPECT_EQ(frame.pixels[9], argb(screen.grid.at(0, 1).background)) << background;
        }
    // The adapter's own colours, not the user's terminal theme: brown is not
    // dark yellow, and dark grey is a third of white.
    EXPECT_EQ(host::textColour(6), (pc::Rgb6{42, 21, 0}));
    EXPECT_EQ(host::textColour(8), (pc::Rgb6{21, 21, 21}));
}

}  // namespace
