// The real program on a real terminal (libvterm on a pseudo-terminal).
#include <gtest/gtest.h>

#include "host/terminal/vterm_pty.hpp"

namespace {

using testing_support::kPrompt;
using testing_support::VtermPty;

// Stops at the first cell that looks like picture, scanning the 100 by 30 screen its callers
// create. It takes no lock, so call it inside waitFor's condition.
bool showsPicture(const VtermPty& t) {
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 100; ++c) {
            const VTermScreenCell cell = t.at(r, c);
            const uint32_t g = cell.chars[0];
            // The upper half block, or any Braille pattern; the prompt uses neither.
            const bool pictureGlyph = g == 0x2580 || (g >= 0x2800 && g <= 0x28FF);
            // A blank cell counts too once its background is not black.
            if (pictureGlyph || !(t.rgb(cell.bg) == VtermPty::Rgb{0, 0, 0})) return true;
        }
    return false;
}

void expectSameModes(const termios& before, const termios& after) {
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    // EXPECT_EQ on two arrays would compare their addresses, so the control characters are
    // compared as bytes.
    EXPECT_EQ(0, std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc));
}

TEST(TerminalSession, PromptEchoAnimationAndTheClosingLineLeftOnTheNormalScreen) {
    VtermPty t(100, 30);
    const termios before = t.modes();
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal", "--fps=200"}, {});
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 5000))
        << "no prompt on the first row";
    {
        // Released before the next waitFor, which takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_TRUE(t.altScreen());
        const termios raw = t.modes();
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    }
    t.type("100");
    // ECHO is off, so the kernel repeats nothing: these digits come from the program.
    EXPECT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt + "100"; }, 5000))
        << "the typed line was not echoed";
    t.type("\r");
    ASSERT_TRUE(t.waitFor([&] { return showsPicture(t); }, 5000)) << "no stars";
    {
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_TRUE(t.altScreen());
        EXPECT_FALSE(t.cursorVisible());
    }
    t.type("x");
    EXPECT_EQ(VtermPty::waitForExit(pid, 5000), 0);
    // Output may still be in the pty after the exit. settle() takes the lock itself, so it must
    // come before the guard below.
    t.settle();
    std::lock_guard<std::mutex> lock(t.lock());
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.row(0), "Tervana starfield by Mossbell!");
    expectSameModes(before, t.modes());
}

TEST(TerminalSession, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
    // Asked to end: the last text screen (the prompt and what was typed)
    // stays on the normal screen. A fault gives back only the terminal.
    struct Case {
        int signal;
        bool textRepeated;
    };
    std::vector<Case> cases = {
        {SIGTERM, true},  {SIGHUP, true},   {SIGINT, true},  {SIGQUIT, true},   {SIGUSR1, true},
        {SIGUSR2, true},  {SIGALRM, true},  {SIGPROF, true}, {SIGVTALRM, true}, {SIGXCPU, true},
        {SIGXFSZ, true},  {SIGPWR, true},   {SIGIO, true},   {SIGRTMIN, true},  {SIGRTMAX, true},
        {SIGSEGV, false}, {SIGABRT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        VtermPty t(100, 30);
        const termios before = t.modes();
        const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
        ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 5000));
        t.type("42");
        // The echo proves the program has read the digits; a signal sent sooner could leave
        // nothing after the prompt to repeat.
        ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt + "42"; }, 5000));
        kill(pid, c.signal);
        int signal = 0;
        // The return value alone is ambiguous: death by SIGTERM (15) and a plain exit with 143
        // both give 143. The out parameter is 15 for the first and 0 for the second, and stays 0
        // on a timeout.
        VtermPty::waitForExit(pid, 5000, &signal);
        // A sanitizer's handler may end a fault its own way.
        if (c.textRepeated) {
            EXPECT_EQ(signal, c.signal);
        }
        t.settle();
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_FALSE(t.altScreen());
        EXPECT_TRUE(t.cursorVisible());
        expectSameModes(before, t.modes());
        EXPECT_EQ(t.shows(kPrompt + "42"), c.textRepeated);
    }
}

TEST(TerminalSession, NoColourLeavesTheTextInTheTerminalsOwnColoursButNotThePicture) {
    VtermPty t(100, 30);
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {"NO_COLOR=1"});
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 5000));
    {
        std::lock_guard<std::mutex> lock(t.lock());
        // The prompt is 39 characters long, so this covers it and the 11 columns after it.
        for (int c = 0; c < 50; ++c) {
            VTermScreenCell cell = t.at(0, c);
            // Tests the default-colour mark, not the RGB value: black set explicitly could look
            // the same but would fail.
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
                << "column " << c;
        }
    }
    t.type("100\r");
    EXPECT_TRUE(t.waitFor([&] { return showsPicture(t); }, 5000));
    t.type("x");
    EXPECT_EQ(VtermPty::waitForExit(pid, 5000), 0);
}

TEST(TerminalSession, ASmallTerminalShowsANoticeUntilItIsEnlarged) {
    VtermPty t(60, 20);
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
    EXPECT_TRUE(t.waitFor([&] { return t.shows("enlarge the terminal to 80x25"); }, 5000));
    {
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_FALSE(t.shows("Number of stars"));
    }
    // Exactly the size the notice names, so the limit itself must be enough.
    t.resize(80, 25);
    // Both are checked in one look under the lock, so a prompt drawn beside a leftover notice does
    // not pass.
    EXPECT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt && !t.shows("enlarge"); }, 5000));
    t.type("0\r");
    EXPECT_EQ(VtermPty::waitForExit(pid, 5000), 0);
}

}  // namespace
