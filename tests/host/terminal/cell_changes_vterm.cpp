// The changes between two grids, played on a real terminal emulator
// (libvterm), leave exactly the wanted grid, whatever order and moves the
// encoder picked.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>

#include "host/terminal/cell_grid.hpp"

namespace {

using namespace host::terminal;

// One draw in eight each gives a Braille pattern, an upper half block, a letter or a blank on
// grey; the other half of the cells are blanks on black, as in a star field. The generator is the
// caller's and moves on, so each call gives a new grid.
CellGrid randomGrid(std::mt19937& random, int columns, int rows) {
    CellGrid grid(columns, rows);
    const Rgb black{0, 0, 0};
    for (Cell& cell : grid.cells) {
        const auto grey = [&] {
            // Only six levels, 0, 51 and so on to 255, so neighbouring cells often share a colour
            // and often differ.
            const auto v = static_cast<std::uint8_t>(random() % 6 * 51);
            return Rgb{v, v, v};
        };
        switch (random() % 8) {
            case 0:
                cell = Cell{static_cast<char32_t>(0x2800 + random() % 256), grey(), black};
                break;
            case 1:
                cell = Cell{U'\u2580', grey(), grey()};
                break;
            case 2:
                cell = Cell{static_cast<char32_t>('A' + random() % 26), grey(), black};
                break;
            case 3:
                cell = Cell{U' ', grey(), grey()};
                break;
            default:
                cell = Cell{U' ', grey(), black};
        }
    }
    return grid;
}

// The ASSERTs return from this function at the first wrong cell, so the caller has to look at
// HasFatalFailure to stop.
void expectShows(VTerm* vt, const CellGrid& wanted, int round) {
    VTermScreen* screen = vterm_obtain_screen(vt);
    for (int r = 0; r < wanted.rows; ++r)
        for (int c = 0; c < wanted.columns; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            const Cell& want = wanted.at(r, c);
            // libvterm reports 0 for a cell that holds no character, which looks the same as a
            // space.
            const char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            vterm_screen_convert_color_to_rgb(screen, &cell.bg);
            vterm_screen_convert_color_to_rgb(screen, &cell.fg);
            ASSERT_EQ(glyph, want.glyph) << "round " << round << " at " << r << "," << c;
            ASSERT_EQ((Rgb{cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue}), want.background)
                << "round " << round << " at " << r << "," << c;
            // A blank shows no foreground, so the encoder is free to leave any colour there.
            if (want.glyph != U' ') {
                ASSERT_EQ((Rgb{cell.fg.rgb.red, cell.fg.rgb.green, cell.fg.rgb.blue}),
                          want.foreground)
                    << "round " << round << " at " << r << "," << c;
            }
        }
}

TEST(CellChanges, PlayedOnATerminalTheyLeaveTheWantedGrid) {
    // The fixed seed makes a failing round come again on the next run.
    std::mt19937 random(1760);
    {
        const ColourDepth depth = ColourDepth::direct;
        const int columns = 37, rows = 11;
        VTerm* vt = vterm_new(rows, columns);
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(vterm_obtain_screen(vt), 1);
        CellGrid shown = randomGrid(random, columns, rows);
        std::string bytes;
        // Without an earlier grid everything has to be drawn; this sets the known state from which
        // the rounds send only changes.
        appendChanges(nullptr, shown, depth, bytes);
        vterm_input_write(vt, bytes.data(), bytes.size());
        for (int round = 0; round < 300; ++round) {
            // From a few cells changed (a star field's frame) to nearly all.
            CellGrid wanted = shown;
            const CellGrid other = randomGrid(random, columns, rows);
            // Runs from 1 to 8 and starts again, so one to eight sixteenths of the 407 cells,
            // about 25 to 204, are taken from the other grid.
            const unsigned share = 1 + static_cast<unsigned>(round) % 8;
            for (std::size_t i = 0; i < wanted.cells.size(); ++i)
                if (random() % 16 < share) wanted.cells[i] = other.cells[i];
            bytes.clear();
            appendChanges(&shown, wanted, depth, bytes);
            vterm_input_write(vt, bytes.data(), bytes.size());
            expectShows(vt, wanted, round);
            // After a mismatch the screen and the grid disagree and later rounds would mean
            // nothing; leaving by break still reaches vterm_free.
            if (HasFatalFailure()) break;
            shown = wanted;
        }
        vterm_free(vt);
    }
}

}  // namespace
