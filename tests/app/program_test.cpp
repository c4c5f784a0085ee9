/*
 * Runs the whole program on a simulated PC with its keys typed in advance, then checks the exit
 * status, frame count, text screen and redirected output. Most tests go through runWithKeys, while
 * the picture comparison builds its own machine so that it can copy each presented frame.
 */
#include <gtest/gtest.h>

#include "app/starfield.hpp"
#include "support/headless_loop.hpp"
#include "support/machine.hpp"
#include "support/program_run.hpp"

namespace {

using testing_support::runWithKeys;
using testing_support::screenRow;

// The search with rfind from position 0 is a prefix test, so the echoed digits may follow the
// prompt. Row 1 must stay empty because these counts bring no message.
TEST(Program, CountsBelowOneEndAtOnceInTextMode) {
    for (const char* keys : {"0\r", "\r", "-5\r", "-32767\r"}) {
        auto run = runWithKeys(keys);
        EXPECT_EQ(run->status, 0) << keys;
        EXPECT_EQ(run->frames, 0) << keys;
        EXPECT_TRUE(run->pc.vga.isTextMode());
        EXPECT_EQ(screenRow(run->pc.vga, 0).rfind("Number of stars (0 to end, 1760 = max):", 0),
                  0u);
        EXPECT_EQ(screenRow(run->pc.vga, 1), "");
    }
}

// -32768 is asked again like 1761, whereas -32767 ends the run; only the 5 gets as far as drawing.
TEST(Program, TooManyThenAValidCount) {
    auto run = runWithKeys("1761\r-32768\r5\r", 3);
    EXPECT_EQ(screenRow(run->pc.vga, 0), "Tervana starfield by Mossbell!");
    EXPECT_EQ(run->frames, 3);
    EXPECT_EQ(run->status, 0);
}

TEST(Program, TooManyLeavesNoEmptyRow) {
    // Stop at the second prompt: the typed keys run out there.
    auto run = runWithKeys("1761\r");
    EXPECT_EQ(screenRow(run->pc.vga, 0), "Number of stars (0 to end, 1760 = max):1761");
    EXPECT_EQ(screenRow(run->pc.vga, 1), "Too many!");
    EXPECT_EQ(screenRow(run->pc.vga, 2).rfind("Number of stars (0 to end, 1760 = max):", 0), 0u);
}

TEST(Program, KeyTypedAheadDrawsExactlyOneFrame) {
    auto run = runWithKeys("100\rx");
    EXPECT_EQ(run->frames, 1);
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->pc.vga.columns, 80);
    EXPECT_EQ(screenRow(run->pc.vga, 0), "Tervana starfield by Mossbell!");
}

TEST(Program, SameCountSamePicture) {
    auto picture = [](long frames) {
        pc::Pc pc;
        testing_support::typeKeys(pc, "1760\r");
        std::array<std::uint8_t, pc::kPictureBytes> last{};
        testing_support::HeadlessLoop headless(frames);
        // Each present overwrites the copy, so what remains is the final frame's picture.
        headless.screen.onPresent = [&](const pc::Pc& p) { last = p.vga.picture; };
        pc.attach(headless.loop);
        runtime::Runtime(pc).run(app::runStarfield);
        return last;
    };
    const auto first = picture(20);
    EXPECT_EQ(first, picture(20));
    EXPECT_NE(first, picture(21));
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](std::uint8_t p) { return p != 0; }),
              1000);
}

// The typed digits are absent from the redirected bytes, but the line end after each entry is
// there.
TEST(Program, ConsoleTextToRedirectedOutput) {
    auto run = runWithKeys("1761\r7\r", 1, false);
    EXPECT_EQ(run->pc.dos.stdoutBytes,
              "Number of stars (0 to end, 1760 = max):\r\nToo many!\r\n"
              "Number of stars (0 to end, 1760 = max):\r\nTervana starfield by Mossbell!\r\n");
}

}  // namespace
