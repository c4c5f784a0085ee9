#include "host/crt_look.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/starfield.hpp"
#include "host/png_writer.hpp"
#include "runtime/runtime.hpp"
#include "support/headless_loop.hpp"
#include "support/machine.hpp"

namespace {

// Runs 1760 stars to frame `last`, `onPresent` seeing each frame's display.
template <typename OnPresent>
void runStars(long last, OnPresent onPresent) {
    testing_support::HeadlessLoop headless(last);
    headless.screen.onPresent = onPresent;
    pc::Pc pc;
    testing_support::typeKeys(pc, "1760\r");
    pc.attach(headless.loop);
    runtime::Runtime rt(pc);
    rt.run(app::runStarfield);
    pc.detach();
}

// The display as frame 50 of 1760 stars left it.
pc::Vga frameFifty() {
    std::optional<pc::Vga> seen;
    long frames = 0;
    runStars(50, [&](const pc::Pc& pc) {
        if (++frames == 50) seen = pc.vga;
    });
    return *seen;
}

// Frames 5, 10, ... `last` of 1760 stars, composed.
std::vector<host::Frame> animationFrames(long last) {
    std::vector<host::Frame> frames;
    long count = 0;
    runStars(last, [&](const pc::Pc& pc) {
        if (++count % 5 == 0) host::composeFrame(pc.vga, {}, frames.emplace_back());
    });
    return frames;
}

struct Drawn {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

Drawn draw(host::CrtLook& look, const host::Frame& frame, int width, int height) {
    Drawn d{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
    look.draw(frame, width, height, d.pixels.data(), width);
    return d;
}

std::uint64_t digest(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b) h = (h ^ (p >> (8 * b) & 0xFF)) * 0x100000001b3u;
    return h;
}

// The same in 32 bits, which the page's test computes over its canvas.
std::uint32_t digest32(const std::vector<std::uint32_t>& pixels) {
    std::uint32_t h = 0x811c9dc5u;
    for (std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b) h = (h ^ (p >> (8 * b) & 0xFF)) * 0x01000193u;
    return h;
}

int channel(std::uint32_t p, int c) {
    return static_cast<int>(p >> (16 - 8 * c) & 0xFF);
}

// Kept for a person to look at when STARFIELD_LOOK_SHOTS names a folder.
void keep(const Drawn& d, const std::string& name) {
    const char* folder = std::getenv("STARFIELD_LOOK_SHOTS");
    if (!folder) return;
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : d.pixels)
        for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(channel(p, c)));
    ASSERT_TRUE(host::writeRgbPng(std::string(folder) + "/" + name, d.width, d.height, rgb));
    // And a part of it enlarged four times, where the lines and the mask show.
    const int cropX = d.width * 9 / 20, cropY = d.height * 2 / 5, side = 200, times = 4;
    std::vector<std::uint8_t> crop;
    for (int y = 0; y < side * times; ++y)
        for (int x = 0; x < side * times; ++x)
            for (int c = 0; c < 3; ++c)
                crop.push_back(static_cast<std::uint8_t>(
                    channel(d.at(cropX + x / times, cropY + y / times), c)));
    ASSERT_TRUE(host::writeRgbPng(std::string(folder) + "/detail-" + name, side * times,
                                  side * times, crop));
}

// The star field at the picture sizes of a 1920x1080 and a 3840x2160
// screen: the same pixels every time and on every host (the page's
// WebAssembly included), which the digests pin.
TEST(CrtLook, GoldenAtTwoSizes) {
    const pc::Vga vga = frameFifty();
    host::Frame frame;
    host::composeFrame(vga, {}, frame);
    host::CrtLook look;
    const Drawn hd = draw(look, frame, 1440, 1080);
    const Drawn uhd = draw(look, frame, 2880, 2160);
    keep(hd, "crt-1440x1080.png");
    keep(uhd, "crt-2880x2160.png");
    EXPECT_EQ(digest(hd.pixels), 966579004476678787u) << "1440x1080";
    // tests/web/browser_test.mjs finds this on the page's canvas at frame 50.
    EXPECT_EQ(digest32(hd.pixels), 1549826403u) << "1440x1080";
    EXPECT_EQ(digest(uhd.pixels), 14784045150678120146u) << "2880x2160";
    // Drawing again, after another size, gives the same pixels.
    EXPECT_EQ(draw(look, frame, 1440, 1080).pixels, hd.pixels);
    // In a canvas's byte order, the same pixels with red and blue swapped,
    // the mask's stripes too.
    for (const Drawn* d : {&hd, &uhd}) {
        std::vector<std::uint32_t> rgba(d->pixels.size());
        look.draw(frame, d->width, d->height, rgba.data(), d->width, host::CrtLook::Order::rgba);
        for (std::uint32_t& p : rgba) p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        EXPECT_EQ(rgba, d->pixels) << d->width << "x" << d->height;
    }
}

// Colour all over the picture, drawn in all three channels, at the sizes
// without and with the mask: the same pixels every time, which the digests
// pin.
TEST(CrtLook, ColourGoldenAtTwoSizes) {
    host::Frame frame;
    frame.width = 320;
    frame.height = 200;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            frame.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 255 / 319) << 16 |
                                   static_cast<std::uint32_t>(y * 255 / 199) << 8 |
                                   static_cast<std::uint32_t>((x ^ y) & 0xFF));
    host::CrtLook look;
    const struct {
        int width, height;
        host::CrtLook::Order order;
        std::uint64_t digest;
    } cases[] = {
        {1440, 1080, host::CrtLook::Order::argb, 2583668897890528633u},
        {1440, 1080, host::CrtLook::Order::rgba, 1637583905843588937u},
        {2880, 2160, host::CrtLook::Order::argb, 13712480321377895036u},
        {2880, 2160, host::CrtLook::Order::rgba, 918224692462072900u},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.width * c.height));
        look.draw(frame, c.width, c.height, out.data(), c.width, c.order);
        EXPECT_EQ(digest(out), c.digest)
            << c.width << "x" << c.height << (c.order == host::CrtLook::Order::rgba ? " rgba" : "");
    }
}

// A grey frame (the stars, the prompt) is drawn in one channel for all
// three; one coloured pixel in a corner sends the same frame through all
// three channels, and everywhere its light and glow do not reach, the two
// agree, over many frames of the animation, with and without the mask,
// and where the picture is narrower than the frame (so that its columns
// are drawn one at a time on every processor).
TEST(CrtLook, GreyFrameComesOutAsInColour) {
    const std::vector<host::Frame> frames = animationFrames(100);
    ASSERT_EQ(frames.size(), 20u);
    host::CrtLook grey, colour;
    for (const auto& [width, height] :
         {std::pair{1440, 1080}, std::pair{2880, 2160}, std::pair{300, 800}}) {
        for (const auto order : {host::CrtLook::Order::argb, host::CrtLook::Order::rgba}) {
            if (width != 2880 && order == host::CrtLook::Order::rgba) continue;  // grey either way
            int differing = 0;
            std::vector<std::uint32_t> a(static_cast<std::size_t>(width * height)), b(a.size());
            for (const host::Frame& frame : frames) {
                host::Frame tinted = frame;
                // Dim: below the light that glows, so it reaches two frame
                // pixels at most.
                tinted.pixels[0] = 0xFF003000u;
                grey.draw(frame, width, height, a.data(), width, order);
                colour.draw(tinted, width, height, b.data(), width, order);
                const int cornerX = 4 * width / 320, cornerY = 4 * height / 200;
                for (int y = 0; y < height; ++y) {
                    const auto row = a.begin() + y * width, end = row + width;
                    const auto start = row + (y < cornerY ? cornerX : 0);
                    differing += !std::equal(start, end, b.begin() + (start - a.begin()));
                }
                // The tint does show, in the corner.
                EXPECT_NE(a[0], b[0]);
            }
            EXPECT_EQ(differing, 0) << "rows differ at " << width << "x" << height;
        }
    }
}

// A grey block of mode 13 on black: its two scan lines with a dark gap
// between them and the next, a glow around it, and the mask's stripes
// only where there are the pixels for them.
TEST(CrtLook, ScanLinesGlowAndMask) {
    host::Frame frame;
    frame.width = 320;
    frame.height = 200;
    frame.pixels.assign(320 * 200, 0xFF000000u);
    for (int y = 100; y < 104; ++y)
        for (int x = 160; x < 164; ++x) frame.pixels[y * 320 + x] = 0xFF909090u;
    host::CrtLook look;
    // 1600 rows: 4 a line; line 200 (frame row 100) is centred on row 800.
    const Drawn d = draw(look, frame, 2133, 1600);
    const int x = 2133 * 162 / 320;
    EXPECT_GT(channel(d.at(x, 800), 1), 150) << "the line's centre is bright";
    const int gap = channel(d.at(x, 798), 1);  // between lines 199 and 200
    EXPECT_LT(gap, channel(d.at(x, 800), 1));
    EXPECT_GT(channel(d.at(x, 790), 1), 0) << "the glow reaches past the lines";
    EXPECT_EQ(channel(d.at(100, 100), 1), 0) << "black stays black";
    // No mask below the width for one: grey stays grey.
    EXPECT_EQ(channel(d.at(x, 800), 0), channel(d.at(x, 800), 2));

    const Drawn wide = draw(look, frame, 2880, 2160);
    const int y = 203 * 2160 / 400;  // frame row 101's second line
    int stripes[3] = {0, 0, 0};
    for (int column = 2880 * 161 / 320; column < 2880 * 161 / 320 + 3; ++column) {
        const std::uint32_t p = wide.at(column, y);
        const int brightest = channel(p, 0) >= channel(p, 1) && channel(p, 0) >= channel(p, 2) ? 0
                              : channel(p, 1) >= channel(p, 2)                                 ? 1
                                                                                               : 2;
        ++stripes[brightest];
    }
    EXPECT_TRUE(stripes[0] == 1 && stripes[1] == 1 && stripes[2] == 1)
        << "three columns, each its own colour's stripe";
}

// The text screen goes through the look too: 400 lines, no double scan.
TEST(CrtLook, TextModeHasItsOwnLines) {
    pc::Pc pc;
    for (int column = 0; column < 80; ++column) pc.vga.cell(0, column) = {0xDB, 0x07};
    host::Frame frame;
    host::composeFrame(pc.vga, {}, frame);
    ASSERT_EQ(frame.height, 400);
    host::CrtLook look;
    const Drawn d = draw(look, frame, 1067, 800);
    // Cell row 0 is frame rows 0..15, lines 0..15, output rows 0..31: a
    // line's centre, then the gap after it.
    EXPECT_GT(channel(d.at(500, 8), 1), channel(d.at(500, 9), 1)) << "line 4 over its gap";
    EXPECT_GT(channel(d.at(500, 8), 1), 150);
    EXPECT_EQ(channel(d.at(500, 700), 1), 0);
}

TEST(CrtLook, FitsOnlyWhereTwoRowsALineShow) {
    EXPECT_FALSE(host::CrtLook::fits(799));
    EXPECT_TRUE(host::CrtLook::fits(800));
}

}  // namespace
