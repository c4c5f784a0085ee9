/*
 * Checks how a frame is fitted into a window and drawn there. layoutFor gives the rectangle shown
 * and the size of an enlarged step between frame and output, SharpScaler draws through that
 * layout, and windowScale picks a whole-number scale for the window. Layouts and scales are
 * compared with tables, the scaler with a slow calculation of the same picture, and a partial
 * redraw with a full one. Fixed seeds keep the random frames the same from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "host/window/layout.hpp"
#include "host/window/sharp_scaler.hpp"

namespace {

using host::Frame;
using host::window::Layout;
using host::window::layoutFor;
using host::window::Rect;

TEST(Scaling, LayoutKeepsTheShapeBetweenBars) {
    const struct {
        // The shape is a ratio of width to height: 4 to 3 stretches the frame's pixels, while the
        // frame's own size keeps them square.
        int outW, outH, frameW, frameH, shapeW, shapeH;
        // The largest rectangle of that shape, centred. For 1200x600 at 4:3 the height limits it:
        // 600 * 4 / 3 = 800 wide, which leaves bars of (1200 - 800) / 2 = 200.
        Rect shown;
        // The frame enlarged by a whole factor on each axis, the smallest that covers the shown
        // size. 800 / 320 = 2.5 becomes 3, so 960 wide; 600 / 200 is exactly 3, so 600 high. The
        // factor does not go below 1, as the last case shows.
        int stepW, stepH;
    } cases[] = {
        {960, 720, 320, 200, 4, 3, {0, 0, 960, 720}, 960, 800},          // 4:3, pixels 3 by 3.6
        {1200, 600, 320, 200, 4, 3, {200, 0, 800, 600}, 960, 600},       // bars left and right
        {640, 1000, 320, 200, 4, 3, {0, 260, 640, 480}, 640, 600},       // bars above and below
        {960, 720, 720, 400, 4, 3, {0, 0, 960, 720}, 1440, 800},         // 80x25 text
        {960, 600, 320, 200, 320, 200, {0, 0, 960, 600}, 960, 600},      // square pixels, exact
        {1000, 720, 720, 400, 720, 400, {0, 82, 1000, 556}, 1440, 800},  // square 80x25 text
        {100, 50, 320, 200, 4, 3, {16, 0, 67, 50}, 320, 200},            // smaller than the frame
    };
    for (const auto& c : cases) {
        const Layout l = layoutFor(c.outW, c.outH, c.frameW, c.frameH, c.shapeW, c.shapeH);
        EXPECT_EQ(l.shown, c.shown) << c.outW << "x" << c.outH << ": " << l.shown.x << ","
                                    << l.shown.y << " " << l.shown.width << "x" << l.shown.height;
        EXPECT_EQ(l.stepWidth, c.stepW) << c.outW << "x" << c.outH;
        EXPECT_EQ(l.stepHeight, c.stepH) << c.outW << "x" << c.outH;
    }
}

// The one-pass scaler against the two steps done literally: enlarge with
// hard edges, then filter linearly between pixel centres.
TEST(Scaling, SharpScalerMatchesTheTwoSteps) {
    std::mt19937 random(7);
    for (const auto& [frameW, frameH, outW, outH] :
         {std::array{320, 200, 960, 720}, std::array{720, 400, 960, 720},
          std::array{32, 20, 101, 77}, std::array{32, 20, 96, 60}}) {
        Frame frame;
        frame.width = frameW;
        frame.height = frameH;
        // About one pixel in three gets a random colour and the rest are black, which mixes hard
        // edges with flat areas.
        for (int i = 0; i < frameW * frameH; ++i)
            frame.pixels.push_back(random() % 3 == 0 ? 0xFF000000u | (random() & 0xFFFFFF)
                                                     : 0xFF000000u);
        // Giving the output size as the shape makes the picture fill the output without bars, so
        // the loops below can index it by outW alone.
        const Layout layout = layoutFor(outW, outH, frameW, frameH, outW, outH);
        ASSERT_EQ(layout.shown.width, outW);
        // Five spare entries follow the picture, and the last one must keep its mark after
        // scaling.
        std::vector<std::uint32_t> out(static_cast<std::size_t>(outW * outH) + 5, 0x12345678u);
        host::window::SharpScaler().scale(frame, layout, out.data(), outW);
        EXPECT_EQ(out.back(), 0x12345678u);

        const int fx = layout.stepWidth / frameW, fy = layout.stepHeight / frameH;
        // Reads one colour channel of the enlarged picture without building it: with a factor of
        // 3, columns 6 to 8 all come from frame column 2.
        auto enlarged = [&](int x, int y, int shift) {
            return static_cast<double>(
                frame.pixels[static_cast<std::size_t>(y / fy * frameW + x / fx)] >> shift & 0xFF);
        };
        int crisp = 0;
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                // Maps the centre of an output pixel to the enlarged picture. From 1440 columns
                // down to 960, x = 1 gives 1.5 * 1.5 - 0.5 = 1.75, so a quarter of column 1 and
                // three quarters of column 2.
                const double u = std::clamp((x + 0.5) * layout.stepWidth / outW - 0.5, 0.0,
                                            layout.stepWidth - 1.0);
                const double v = std::clamp((y + 0.5) * layout.stepHeight / outH - 0.5, 0.0,
                                            layout.stepHeight - 1.0);
                const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
                // At the right and bottom edges the neighbour is the pixel itself, so nothing is
                // read beyond the enlarged picture.
                const int x1 = std::min(x0 + 1, layout.stepWidth - 1),
                          y1 = std::min(y0 + 1, layout.stepHeight - 1);
                const double a = u - x0, b = v - y0;
                const std::uint32_t got = out[static_cast<std::size_t>(y * outW + x)];
                // Counts the output pixels that carry a frame colour unchanged.
                crisp += got == frame.pixels[static_cast<std::size_t>(y0 / fy * frameW + x0 / fx)];
                for (int shift : {0, 8, 16}) {
                    const double want =
                        (1 - b) *
                            ((1 - a) * enlarged(x0, y0, shift) + a * enlarged(x1, y0, shift)) +
                        b * ((1 - a) * enlarged(x0, y1, shift) + a * enlarged(x1, y1, shift));
                    // Two levels of tolerance leave room for rounding in the scaler's weights and
                    // sums.
                    ASSERT_NEAR(static_cast<double>(got >> shift & 0xFF), want, 2.0)
                        << frameW << "x" << frameH << " to " << outW << "x" << outH << " at " << x
                        << "," << y;
                }
            }
        // Most pixels are exactly a pixel of the frame: no blur.
        EXPECT_GT(crisp, outW * outH / 2)
            << frameW << "x" << frameH << " to " << outW << "x" << outH;
        // With no smooth step there is nothing to blend. From 32x20 to 96x60 both factors are
        // exactly 3, u and v come out whole, and each output pixel is a frame pixel.
        if (!layout.smoothStep()) {
            EXPECT_EQ(crisp, outW * outH);
        }
    }
}

}  // namespace

TEST(Scaling, WindowScaleFitsTheUsableArea) {
    using host::window::windowScale;
    const struct {
        // A request of 0 asks for the default, and a usable size of 0 means it is not known. unitH
        // is the window's height at scale 1, where its width is 320.
        int requested, usableW, usableH, unitH;
        int scale;
        // Set only when an explicit request was lowered; the default is not flagged even where
        // scale 1 does not fit.
        bool reduced;
    } cases[] = {
        {0, 1280, 1024, 240, 3, false},   // the default leaves room around the window
        {0, 1920, 1050, 240, 3, false},   // a full HD desktop with a panel
        {0, 2560, 1410, 240, 5, false},   // larger screens, larger windows
        {0, 3840, 2130, 240, 7, false},   //
        {0, 7680, 4300, 200, 16, false},  // up to the largest scale
        {0, 300, 200, 240, 1, false},     // never below 1
        {0, 0, 0, 240, 2, false},         // no desktop size known
        {4, 1280, 1024, 240, 4, false},   // asked for and fits exactly
        {8, 1280, 1024, 240, 4, true},    // asked for, reduced to what fits
        {8, 1280, 1024, 200, 4, true},    // square pixels: the width limits
        {2, 300, 200, 240, 1, true},      // even 1 does not fit: 1
        {6, 0, 0, 240, 6, false},         // nothing known to hold against it
    };
    // A request of 8 on 1280x1024 with unit height 200 comes down to 4: the height would allow
    // 1024 / 200 = 5, but the width only 1280 / 320 = 4.
    for (const auto& c : cases) {
        const auto got = windowScale(c.requested, c.usableW, c.usableH, 320, c.unitH);
        EXPECT_EQ(got.scale, c.scale) << c.requested << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(got.reduced, c.reduced) << c.requested << " on " << c.usableW << "x" << c.usableH;
    }
}

// Scaling again only the rows that a change reaches gives the picture a
// full scaling gives.
TEST(Scaling, SharpScalerRedoesOnlyTheRowsAChangeReaches) {
    std::mt19937 random(11);
    // The last two numbers are the first and last frame row that change, both included; the cases
    // touch the top edge, the bottom edge and the middle.
    for (const auto& [frameW, frameH, outW, outH, first, last] :
         {std::array{720, 400, 960, 720, 15, 15}, std::array{720, 400, 1000, 700, 0, 31},
          std::array{320, 200, 960, 720, 199, 199}, std::array{32, 20, 101, 77, 7, 9}}) {
        Frame frame;
        frame.width = frameW;
        frame.height = frameH;
        for (int i = 0; i < frameW * frameH; ++i)
            frame.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(random()));
        const Layout layout = layoutFor(outW, outH, frameW, frameH, 4, 3);
        // The buffers hold just the shown rectangle, so a row is the shown width apart, not outW:
        // 1000x700 at 4:3 shows 933x700.
        const int width = layout.shown.width, height = layout.shown.height;
        host::window::SharpScaler scaler;
        std::vector<std::uint32_t> before(static_cast<std::size_t>(width * height));
        scaler.scale(frame, layout, before.data(), width);
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < frameW; ++x)
                frame.pixels[static_cast<std::size_t>(y * frameW + x)] =
                    0xFF000000u | static_cast<std::uint32_t>(random());
        std::vector<std::uint32_t> full(before.size());
        scaler.scale(frame, layout, full.data(), width);

        const auto rows = scaler.rowsReached(frame, layout, first, last);
        ASSERT_LE(rows.first, rows.last);
        // Without this limit, a rowsReached that returned the whole picture would pass too. At
        // most 3 of 20 frame rows change, so a quarter of the height still leaves room for rows
        // that blend with a neighbour.
        EXPECT_LT(rows.last - rows.first, height / 4) << "more rows than the change reaches";
        // The pointer is to the first row to redo, not to the top of the picture.
        scaler.scaleRows(frame, layout, &before[static_cast<std::size_t>(rows.first * width)],
                         width, rows.first, rows.last);
        // Rows outside the range still hold the old scaling, so equality shows both that the
        // redone rows are right and that no changed row was left out.
        EXPECT_TRUE(before == full) << frameW << "x" << frameH << " rows " << first << "-" << last;
    }
}
