// The program over a slow link, as through ssh: everything it writes leaves
// the pseudo-terminal at once and queues in front of the link.
#include <gtest/gtest.h>

#include "host/terminal/vterm_pty.hpp"

namespace {

using testing_support::VtermPty;

TEST(SlowLink, AKeyDuringTheAnimationShowsTheClosingLineWithinAboutAFrame) {
    struct Case {
        long bytesPerSecond;
        double linkSeconds;  // at most, from the key to the closing line
    };
    for (const Case c : {Case{10000, 5.0}, Case{100000, 1.0}}) {
        SCOPED_TRACE(std::to_string(c.bytesPerSecond) + " bytes a second");
        VtermPty t(80, 25, c.bytesPerSecond);
        const pid_t pid = t.spawn({STARFIELD_BINARY, "--display=terminal"}, {});
        ASSERT_TRUE(t.waitFor([&] { return t.shows("Number of stars"); }, 30000));
        t.type("1760\r");
        // The frames keep coming.
        const long before = t.framesDelivered();
        ASSERT_TRUE(t.waitFor([&] { return t.framesDelivered() >= before + 4; }, 60000));
        const long atKey = t.delivered();
        t.type("x");
        ASSERT_TRUE(t.waitFor([&] { return t.shows("Tervana starfield by Mossbell!"); }, 60000));
        // What reached the terminal after the key is what was queued in
        // front of the closing line: its time on the link is the wait.
        const double seconds =
            static_cast<double>(t.delivered() - atKey) / static_cast<double>(c.bytesPerSecond);
        EXPECT_LT(seconds, c.linkSeconds);
        EXPECT_EQ(VtermPty::waitForExit(pid, 30000), 0);
    }
}

}  // namespace
