/*
 * Drives the runtime's screen-mode, pixel and palette calls, then reads the emulated video state
 * directly to see what they left. Each Display test has its own AttachedPc, so no mode carries
 * over between tests. Within a test the order counts: plotting raises error 5 in text mode, and
 * later checks build on the mode set before.
 */
#include "runtime/display/display.hpp"

#include <gtest/gtest.h>

#include "pc/video_bios.hpp"
#include "support/machine.hpp"

namespace {

using testing_support::AttachedPc;
using testing_support::runtimeErrorOf;

TEST(Display, PlotPixelBoundsAndLowEightBits) {
    AttachedPc m;
    m.rt.setScreenMode(13);
    const auto before = m.pc.vga.picture;
    // Pixels off the picture are dropped without an error. Unchecked, x = 320 on row 100 would
    // land at 100 * 320 + 320 = 32320, the first pixel of row 101, so the whole picture is
    // compared.
    m.rt.plotPixel(320, 100, 136);
    m.rt.plotPixel(100, 200, 136);
    m.rt.plotPixel(-1, 0, 5);
    m.rt.plotPixel(0, -32768, 5);
    EXPECT_EQ(m.pc.vga.picture, before);

    m.rt.plotPixel(319, 199, 136);
    EXPECT_EQ(m.pc.vga.picture[63999], 136);
    // 2600 is 10 * 256 + 40 and is stored as 40; -1 has all low bits set and gives 255.
    const std::pair<int, int> colours[] = {{2600, 40}, {256, 0}, {-1, 255}, {300, 44}, {0, 0}};
    for (auto [colour, stored] : colours) {
        m.rt.plotPixel(10, 10, static_cast<numeric::Integer>(colour));
        EXPECT_EQ(m.pc.vga.picture[10 * 320 + 10], stored) << colour;
    }
}

TEST(Display, ModeChangesAndTheirTextWidths) {
    AttachedPc m;
    EXPECT_EQ(runtimeErrorOf([&] { m.rt.plotPixel(0, 0, 1); }), 5);  // text mode
    m.rt.setScreenMode(13);
    EXPECT_EQ(m.pc.vga.columns, 40);
    EXPECT_EQ(m.pc.vga.palette, pc::defaultPalette256());
    m.rt.plotPixel(5, 5, 9);
    m.rt.writePaletteData(33);
    // Taken after one pixel and one palette byte, so a mode set that cleared the picture, reloaded
    // the palette or went back to the red component would show.
    const pc::Vga before = m.pc.vga;
    m.rt.setScreenMode(13);  // already current: untouched
    EXPECT_EQ(m.pc.vga.picture, before.picture);
    EXPECT_EQ(m.pc.vga.palette, before.palette);
    EXPECT_EQ(m.pc.vga.paletteWriteComponent, 1);

    // Text mode keeps the width of the mode it follows: 40 columns after mode 13, 80 after mode 12
    // below.
    m.rt.setScreenMode(0);
    EXPECT_EQ(m.pc.vga.columns, 40);
    EXPECT_EQ(m.pc.vga.rows, 25);

    m.rt.setScreenMode(13);
    m.rt.setScreenMode(12);
    EXPECT_EQ(m.pc.vga.columns, 80);
    EXPECT_EQ(m.pc.vga.rows, 30);
    EXPECT_EQ(m.pc.vga.palette[16], (pc::Rgb6{0, 0, 0}));
    m.rt.setScreenMode(0);
    EXPECT_EQ(m.pc.vga.columns, 80);
    EXPECT_EQ(m.pc.vga.rows, 25);
    EXPECT_EQ(m.pc.vga.biosMode, pc::kBiosText80);

    EXPECT_EQ(runtimeErrorOf([&] { m.rt.setScreenMode(256); }), 5);
    EXPECT_EQ(runtimeErrorOf([&] { m.rt.setScreenMode(-1); }), 5);
    EXPECT_EQ(runtimeErrorOf([&] { m.rt.setScreenMode(7); }), 5);
    // A refused mode leaves the current one in place, even when its number is valid.
    m.pc.vga.supportsGraphics320 = false;
    EXPECT_EQ(runtimeErrorOf([&] { m.rt.setScreenMode(13); }), 5);
    EXPECT_EQ(m.pc.vga.biosMode, pc::kBiosText80);
}

TEST(Display, PaletteDataPortFromEntryZero) {
    AttachedPc m;
    m.rt.setScreenMode(13);
    // 768 bytes fill 256 entries of three components. Only six bits of a byte count: 64 gives 0
    // for red, 127 gives 63 for green and blue.
    for (int i = 0; i < 768; ++i)
        m.rt.writePaletteData(static_cast<std::uint8_t>(i % 3 == 0 ? 64 : 127));
    EXPECT_EQ(m.pc.vga.palette[0], (pc::Rgb6{0, 63, 63}));
    EXPECT_EQ(m.pc.vga.palette[255], (pc::Rgb6{0, 63, 63}));
    m.rt.writePaletteData(63);  // the 769th byte: red of entry 0 again
    EXPECT_EQ(m.pc.vga.palette[0], (pc::Rgb6{63, 63, 63}));
}

TEST(VideoBios, DefaultPaletteLandmarks) {
    const auto& p = pc::defaultPalette256();
    EXPECT_EQ(p[1], (pc::Rgb6{0, 0, 42}));
    EXPECT_EQ(p[6], (pc::Rgb6{42, 21, 0}));
    EXPECT_EQ(p[15], (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(p[16], (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(p[31], (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(p[32], (pc::Rgb6{0, 0, 63}));
    EXPECT_EQ(p[40], (pc::Rgb6{63, 0, 0}));
    EXPECT_EQ(p[56], (pc::Rgb6{31, 31, 63}));
    EXPECT_EQ(p[104], (pc::Rgb6{0, 0, 28}));
    EXPECT_EQ(p[247], (pc::Rgb6{11, 12, 16}));
    EXPECT_EQ(p[248], (pc::Rgb6{0, 0, 0}));
}

}  // namespace
