// The terminal is given back by a signal whenever it arrives, also while the
// state the handlers restore is being replaced.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/terminal/terminal_signals.hpp"

namespace {

TEST(TerminalSignals, ASignalDuringAnUpdateStillGivesTheTerminalBack) {
    for (int round = 0; round < 20; ++round) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios saved{};
        ASSERT_EQ(tcgetattr(slave, &saved), 0);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            termios raw = saved;
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
            host::terminal::installSignalHandlers(slave, saved, "<back>");
            const ssize_t ignored = ::write(ready[1], "r", 1);
            (void)ignored;
            // The host updates the state when it learns more about the
            // terminal; here it does nothing else.
            for (;;) host::terminal::installSignalHandlers(slave, saved, "<back>");
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "round " << round;

        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_TRUE(after.c_lflag & ICANON) << "round " << round << ": the terminal stayed raw";
        std::string written;
        char buffer[256];
        while (written.find("<back>") == std::string::npos) {
            // What the child wrote before it ended may still be on its way.
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) break;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            written.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_NE(written.find("<back>"), std::string::npos) << "round " << round;
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(master);
        ::close(slave);
        if (HasFailure()) break;
    }
}

}  // namespace
