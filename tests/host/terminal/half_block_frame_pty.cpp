// The 200th frame of the animation as a terminal shows it, cell by cell.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/starfield.hpp"
#include "host/frame_loop.hpp"
#include "host/terminal/terminal_host.hpp"
#include "host/terminal/vterm_pty.hpp"
#include "runtime/runtime.hpp"

namespace {

using testing_support::VtermPty;

// The brightest pixel of a rectangle of the picture, as 8-bit RGB.
VtermPty::Rgb brightest(const pc::Vga& vga, int x0, int x1, int y0, int y1) {
    // Below any real colour, so even a black pixel replaces it. Of equally bright pixels the first
    // in row order stays.
    VtermPty::Rgb best{-1, -1, -1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const pc::Rgb6 e = vga.palette[vga.picture[static_cast<std::size_t>(y * 320 + x)]];
            // Adding 31, half of 63 rounded down, rounds to the nearest level: 32 gives (8160 +
            // 31) / 63 = 130.
            const VtermPty::Rgb c{(e.red * 255 + 31) / 63, (e.green * 255 + 31) / 63,
                                  (e.blue * 255 + 31) / 63};
            if (c.red + c.green + c.blue > best.red + best.green + best.blue) best = c;
        }
    return best;
}

// Sets the animation up step by step, draws 200 frames to a terminal host on a pseudo-terminal,
// then works out from the picture in memory what each cell has to show.
TEST(HalfBlockFrame, The200thFrameIsWhatThePictureImplies) {
    ::setenv("TERM", "xterm-256color", 1);
    constexpr int kColumns = 160, kRows = 50, kStars = 1760;
    // Declared before the terminal host, so it is destroyed after it and the pseudo-terminal
    // outlives its user.
    VtermPty t(kColumns, kRows);
    const host::terminal::TerminalSettings settings{host::terminal::TerminalGraphics::halfblock};
    auto made = host::terminal::openTerminalAt(t.slavePath(), settings);
    ASSERT_TRUE(made.ok()) << made.error();
    const auto terminal = std::move(made).value();

    const host::SteadyClock clock;
    host::FrameLoop loop(*terminal, {}, clock);
    pc::Pc pc;
    pc.attach(loop);
    runtime::Runtime rt(pc);
    using Ext = numeric::DefaultExt;
    rt.setScreenMode(13);
    app::StarTable stars;
    // The stars are numbered 0 to 1759, so kStars - 1 is the last index, here and in drawFrame;
    // writePaletteRamp gets the count itself.
    app::allocateStars(rt, stars, kStars - 1);
    for (app::Integer i = 0; i < kStars; ++i) {
        app::spawn<Ext>(rt, stars, i);
        app::setInitialDepth<Ext>(stars, i);
    }
    app::writePaletteRamp<Ext>(rt, kStars);
    for (int frame = 1; frame <= 200; ++frame) {
        app::drawFrame<Ext>(rt, stars, kStars - 1);
        loop.frameDone(pc);
    }
    // The cells are compared with the picture as it stands now, so the last frame has to be shown
    // and the emulator settled before any cell is read.
    ASSERT_TRUE(terminal->showNow(pc, 10000));
    t.settle();

    // The 4:3 picture on cells twice as tall as wide: 50 rows of two pixel
    // rows each, 133 columns, centred.
    const int columns = 133, left = (kColumns - columns) / 2;
    int mismatches = 0;
    {
        // Held for the whole comparison, so that all cells are read under one lock.
        std::lock_guard<std::mutex> lock(t.lock());
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const VTermScreenCell cell = t.at(r, c);
                VtermPty::Rgb upper{0, 0, 0}, lower{0, 0, 0};
                const int i = c - left;
                if (i >= 0 && i < columns) {
                    const int x0 = i * 320 / columns, x1 = (i + 1) * 320 / columns;
                    upper = brightest(pc.vga, x0, x1, (2 * r) * 200 / 100, (2 * r + 1) * 200 / 100);
                    lower =
                        brightest(pc.vga, x0, x1, (2 * r + 1) * 200 / 100, (2 * r + 2) * 200 / 100);
                }
                // A half block carries the upper colour as foreground and the lower as background;
                // a blank is right only where both halves have the same colour.
                const bool ok = cell.chars[0] == 0x2580
                                    ? t.rgb(cell.fg) == upper && t.rgb(cell.bg) == lower
                                    : (cell.chars[0] == ' ' || cell.chars[0] == 0) &&
                                          upper == lower && t.rgb(cell.bg) == upper;
                // Every wrong cell counts, but only the first five are described, to keep a broken
                // frame's output readable.
                if (!ok && ++mismatches <= 5) {
                    const VtermPty::Rgb fg = t.rgb(cell.fg), bg = t.rgb(cell.bg);
                    ADD_FAILURE() << "cell " << r << "," << c << ": U+" << std::hex << cell.chars[0]
                                  << std::dec << " fg " << fg.red << "," << fg.green << ","
                                  << fg.blue << " bg " << bg.red << "," << bg.green << ","
                                  << bg.blue << "; the picture has upper " << upper.red << ","
                                  << upper.green << "," << upper.blue << " lower " << lower.red
                                  << "," << lower.green << "," << lower.blue;
                }
            }
    }
    EXPECT_EQ(mismatches, 0);
    terminal->shutdown(pc);
}

}  // namespace
