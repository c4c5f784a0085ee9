// The program behind links of every speed, as through ssh: one frame in
// flight, the closing line soon after a key, and no answer of the
// terminal's ever left for the shell.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "host/terminal/vterm_pty.hpp"

namespace {

using testing_support::kPrompt;
using testing_support::VtermPty;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kClosing = "Tervana starfield by Mossbell!";

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

TEST(Link, OneFrameInFlightAndTheClosingLineWithinAFrameAndARoundTripAtEverySpeed) {
    struct Case {
        int columns, rows;
        long bytesPerSecond;
        std::chrono::milliseconds delay;  // each way
        std::chrono::seconds animation;
    };
    for (const Case c : {Case{200, 60, 10000, 0ms, 20s}, Case{80, 25, 100000, 300ms, 10s},
                         Case{200, 60, 100000, 300ms, 10s}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " at " +
                     std::to_string(c.bytesPerSecond) + " bytes a second, " +
                     std::to_string(c.delay.count()) + " ms each way");
        VtermPty t(c.columns, c.rows, c.bytesPerSecond, c.delay);
        const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
        ASSERT_TRUE(t.waitFor([&] { return t.shows("Number of stars"); }, 30000));
        t.type("1760\r");
        const auto started = Clock::now();
        const long before = t.framesDelivered();
        ASSERT_TRUE(t.waitFor(
            [&] { return secondsSince(started) >= static_cast<double>(c.animation.count()); },
            static_cast<int>(c.animation.count()) * 1000 + 1000));
        const long frames = t.framesDelivered() - before;
        EXPECT_GE(frames, 2);
        t.type("x");
        const auto key = Clock::now();
        ASSERT_TRUE(t.waitFor([&] { return t.shows(kClosing); }, 60000));
        const double toClosingLine = secondsSince(key);
        // The frame in flight, its answer's trip back, the closing line's
        // way there; the rest is the program's and the machine's.
        const double allowed =
            static_cast<double>(t.largestFrame()) / static_cast<double>(c.bytesPerSecond) +
            2 * std::chrono::duration<double>(c.delay).count() + 1.0;
        EXPECT_LT(toClosingLine, allowed) << "largest frame " << t.largestFrame() << " bytes";
        // At most the frame in flight and the next one wait in front of the link.
        EXPECT_LE(t.mostQueued(), 2 * t.largestFrame());
        std::cout << "[ measured ] " << c.columns << "x" << c.rows << " " << c.bytesPerSecond
                  << " B/s " << c.delay.count() << " ms: " << frames << " frames in "
                  << c.animation.count() << " s, largest " << t.largestFrame()
                  << " bytes, most queued " << t.mostQueued() << ", key to closing line "
                  << toClosingLine << " s\n";
        EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 0);
    }
}

// What the shell would read next once the link has carried everything.
int leftForTheShell(VtermPty& t) {
    if (!t.waitFor([&] { return t.linkIdle(); }, 60000)) return -1;
    t.settle();
    return t.waitingInput();
}

TEST(Link, NoAnswerIsLeftForTheShellAfterTheEndOrWhileStopped) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        VtermPty t(200, 60, 10000);
        // A shell with job control, so that Ctrl+Z stops the program and the
        // shell gets the terminal; what it reads while the program is
        // stopped is left alone by the test.
        const pid_t shell = t.spawn({"/bin/bash", "--norc", "--noprofile", "-c",
                                     std::string("set -m; ") + STARFIELD_BINARY +
                                         " --display=terminal; echo STOPPED; read -r -t 600 line; "
                                         "echo \"GOT[${#line}]\"; fg; exit $?"},
                                    {});
        ASSERT_TRUE(t.waitFor([&] { return t.shows("Number of stars"); }, 30000));
        t.type("1760\r");
        const long before = t.framesDelivered();
        ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= before + 2; }, 60000));
        t.type("\x1a");  // Ctrl+Z
        ASSERT_TRUE(t.waitFor([&] { return t.shows("STOPPED"); }, 60000));
        // Whatever was on its way has arrived, and the shell's read has it.
        ASSERT_TRUE(t.waitFor([&] { return t.linkIdle(); }, 60000));
        t.settle();
        t.type("\r");  // the shell's read, what it got, then fg
        ASSERT_TRUE(t.waitFor([&] { return t.altScreen(); }, 60000));
        const long resumed = t.framesDelivered();
        ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= resumed + 2; }, 60000));
        t.type("x");
        EXPECT_EQ(VtermPty::waitForExit(shell, 60000), 0);
        EXPECT_EQ(leftForTheShell(t), 0) << "after the end";
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_TRUE(t.shows("GOT[0]")) << "the shell read an answer while the program was stopped";
    }
}

// Whether the process has the signal waiting to be delivered.
bool signalPending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            if (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) return true;
    return false;
}

TEST(Link, AStopSignalLeavesNoAnswerForTheShellAndTheTerminalAsItWas) {
    // At 10 KB/s a frame takes about a second to cross, its question at its
    // end: there is nearly always an answer on its way when the signal comes.
    // A second signal does not wait for the answers but ends at once; a
    // terminal that stops answering is waited for only so long.
    struct Case {
        const char* what;
        int signals;
        bool answersStop;
    };
    for (const Case c :
         {Case{"one signal", 1, false}, Case{"one signal", 1, false}, Case{"one signal", 1, false},
          Case{"two signals", 2, false}, Case{"no more answers", 1, true}}) {
        SCOPED_TRACE(c.what);
        VtermPty t(80, 25, 10000);
        const termios before = t.modes();
        const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
        ASSERT_TRUE(t.waitFor([&] { return t.shows("Number of stars"); }, 30000));
        t.type("1760\r");
        const long start = t.framesDelivered();
        ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= start + 3; }, 60000));
        if (c.answersStop) t.loseEveryAnswer();
        const auto signalled = Clock::now();
        for (int n = 0; n < c.signals; ++n) {
            // A signal sent while the same one is still pending would be
            // the same signal.
            ASSERT_TRUE(t.waitFor([&] { return !signalPending(pid, SIGTERM); }, 30000));
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 128 + SIGTERM);
        std::cout << "[ measured ] " << c.what << ": ended " << secondsSince(signalled)
                  << " s after the signal\n";
        const int left = leftForTheShell(t);
        EXPECT_GE(left, 0) << "the link never went idle";
        if (c.signals == 1) {
            EXPECT_EQ(left, 0);
        }
        const termios after = t.modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_FALSE(t.altScreen());
        EXPECT_TRUE(t.shows(kPrompt + "1760"));
    }
}

TEST(Link, OneLostAnswerCostsTheAnimationLessThanASecond) {
    VtermPty t(100, 30);
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
    ASSERT_TRUE(t.waitFor([&] { return t.shows("Number of stars"); }, 30000));
    t.type("1760\r");
    const long start = t.framesDelivered();
    ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= start + 20; }, 30000));
    t.loseAnswer(30);
    ASSERT_TRUE(t.waitFor([&] { return t.answersLost() == 1; }, 30000));
    const auto lost = Clock::now();
    // Within a second the animation is back at its pace: a whole second's
    // worth of frames in the second that follows.
    ASSERT_TRUE(t.waitFor([&] { return secondsSince(lost) >= 1.0; }, 5000));
    const long atOne = t.framesDelivered();
    ASSERT_TRUE(t.waitFor([&] { return secondsSince(lost) >= 2.0; }, 5000));
    const long inSecond = t.framesDelivered() - atOne;
    std::cout << "[ measured ] frames in the second after the first: " << inSecond << "\n";
    EXPECT_GE(inSecond, 60);
    t.type("x");
    EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 0);
}

TEST(Link, AnAnswerSpreadOverASlowLinkGivesNoKey) {
    VtermPty t(80, 25, 0, 300ms);
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 30000));
    // The prompt's frames have measured the link by now.
    t.type("1");
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt + "1"; }, 30000));
    // The terminal's own answers are all back, so none comes between the
    // pieces (a terminal never puts one answer inside another).
    ASSERT_TRUE(t.waitFor([&] { return t.linkIdle(); }, 30000));
    for (const char* piece : {"\x1b[?6", "2;", "22", "c"}) {
        t.type(piece);
        std::this_thread::sleep_for(100ms);  // the spread under test, not a wait for a result
    }
    t.type("2");
    ASSERT_TRUE(t.waitFor([&] { return t.row(0).size() > kPrompt.size() + 1; }, 30000));
    t.settle();
    {
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_EQ(t.row(0), kPrompt + "12");
    }
    t.type("\x1b");  // a lone Esc still clears the line, after the longer pause
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 30000));
    t.type("0\r");
    EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 0);
}

}  // namespace

namespace {

// Bytes a frame of 1760 stars on a terminal of the given size, once the
// animation runs (the first frames, drawn whole, left out).
// Also the frames a second over the link.
double bytesAFrame(int columns, int rows, long bytesPerSecond = 0, double* fps = nullptr,
                   std::vector<std::string> extra = {}) {
    VtermPty t(columns, rows, bytesPerSecond);
    std::vector<std::string> args{STARFIELD_BINARY, "--display=terminal"};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = t.spawn(args, {});
    if (!t.waitFor([&] { return t.shows("Number of stars"); }, 30000)) return -1;
    t.type("1760\r");
    const long start = t.framesDelivered();
    if (!t.waitFor([&] { return t.framesDelivered() >= start + 10; }, 30000)) return -1;
    const long bytes = t.delivered(), frames = t.framesDelivered();
    const auto from = Clock::now();
    t.waitFor([&] { return t.framesDelivered() >= frames + 100; },
              bytesPerSecond > 0 ? 5000 : 30000);
    if (fps) *fps = static_cast<double>(t.framesDelivered() - frames) / secondsSince(from);
    const double perFrame = static_cast<double>(t.delivered() - bytes) /
                            static_cast<double>(t.framesDelivered() - frames);
    t.type("x");
    VtermPty::waitForExit(pid, 30000);
    return perFrame;
}

}  // namespace

TEST(Link, BytesAFrameAtEitherSize) {
    struct Case {
        int columns, rows;
        double most;  // bytes a frame
    };
    // Before the encoder wrote cells by colour and took the shortest moves:
    // 21,305 and 48,911 bytes a frame; now about half. The bound leaves room
    // for frames skipped on a busy machine, whose changes are larger.
    for (const Case c : {Case{80, 25, 0.6 * 21305}, Case{200, 60, 0.6 * 48911}}) {
        const double perFrame = bytesAFrame(c.columns, c.rows);
        double fps = 0;
        bytesAFrame(c.columns, c.rows, 100000, &fps);
        std::cout << "[ measured ] " << c.columns << "x" << c.rows << ": " << perFrame
                  << " bytes a frame, " << fps << " frames a second at 100 KB/s\n";
        EXPECT_GT(perFrame, 0);
        EXPECT_LE(perFrame, c.most);
    }
}
