// What the terminal says at the start never becomes keys, however long; and
// what a stop signal leaves on the normal screen is the screen the program
// last drew, with nothing of the picture after it.
#include <gtest/gtest.h>

#include <thread>

#include "host/terminal/vterm_pty.hpp"

namespace {

using testing_support::kPrompt;
using testing_support::VtermPty;

TEST(StartAndSignal, StartUpAnswersOfTenKilobytesAreConsumedAndTheKeysAfterThemKept) {
    VtermPty t(100, 30);
    const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
    // An answer string far longer than any real one, then a key, while the
    // program asks its questions (raw by then: a line discipline would drop
    // most of it).
    ASSERT_TRUE(t.waitFor([&] { return (t.modes().c_lflag & ICANON) == 0; }, 30000));
    std::thread typing([&] { t.type("\x1bP1$r" + std::string(10000, '9') + "m\x1b\\" + "7"); });
    EXPECT_TRUE(t.waitFor([&] { return t.row(0).rfind(kPrompt, 0) == 0; }, 30000));
    typing.join();
    EXPECT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt + "7"; }, 30000)) << t.row(0);
    t.settle();
    {
        std::lock_guard<std::mutex> lock(t.lock());
        EXPECT_EQ(t.row(0), kPrompt + "7");
    }
    t.type("\b0\r");
    EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 0);
}

TEST(StartAndSignal, AStopSignalRepeatsTheLastScreenWithTheKeysTypedInOneBurst) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool typed;
    };
    const std::vector<Case> cases = {
        {"typed", {"--display=terminal"}, true},
        {"with --keys", {"--display=terminal", "--keys=42\\r"}, false},
        {"recording", {"--display=terminal", "--record=/dev/null"}, true},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strsignal(signal));
            // Read slowly, so that the program has output queued when the
            // signal comes.
            VtermPty t(100, 30, 50000);
            std::vector<std::string> args{STARFIELD_BINARY};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const pid_t pid = t.spawn(args, {});
            if (c.typed) {
                ASSERT_TRUE(t.waitFor([&] { return t.row(0) == kPrompt; }, 30000));
                t.type("42\r");  // echoed and acted on between two frames
            }
            const long start = t.framesDelivered();
            ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= start + 3; }, 30000));
            ASSERT_TRUE(t.waitFor([&] { return !t.cursorVisible(); }, 30000));
            kill(pid, signal);
            EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 128 + signal);
            ASSERT_TRUE(t.waitFor([&] { return t.linkIdle(); }, 60000));
            t.settle();
            std::lock_guard<std::mutex> lock(t.lock());
            EXPECT_FALSE(t.altScreen());
            EXPECT_TRUE(t.shows(kPrompt + "42"));
            // After the way back only the text: no sequence, no picture.
            const std::string& all = t.everything();
            const std::size_t back = all.rfind("\x1b[?1049l");
            ASSERT_NE(back, std::string::npos);
            std::string after = all.substr(back + 8);
            after = after.substr(0, after.find("\x1b]2;settled-"));  // the test's own mark
            for (const char* leave : {"\x1b[?1039r", "\x1b[?1036r"})
                if (after.rfind(leave, 0) == 0) after.erase(0, 8);
            EXPECT_EQ(after.find('\x1b'), std::string::npos) << after.size() << " bytes after";
            EXPECT_EQ(after.find("\xe2\xa0"), std::string::npos);
        }
    }
}

TEST(StartAndSignal, AStopSignalEndsARunWaitingForInputThatNeverComes) {
    // Standard input a pipe nobody writes to: the prompt's read waits on it.
    // The writer's end is held by a loop that goes once the program has gone
    // ($$ is the program after the exec), so no process outlives the test.
    VtermPty t(100, 30);
    const pid_t pid =
        t.spawn({"/bin/bash", "-c",
                 std::string("exec ") + STARFIELD_BINARY +
                     " --display=terminal < <(while kill -0 $$ 2>/dev/null; do sleep 0.2; done)"},
                {});
    // Nothing is shown while the read waits; the terminal is taken by then.
    ASSERT_TRUE(t.waitFor([&] { return (t.modes().c_lflag & ICANON) == 0; }, 30000));
    kill(pid, SIGTERM);
    EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 128 + SIGTERM);
    ASSERT_TRUE(t.waitFor([&] { return t.linkIdle(); }, 60000));
    t.settle();
    std::lock_guard<std::mutex> lock(t.lock());
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.modes().c_lflag & ICANON);
}

}  // namespace
