// A terminal that goes away under the program (its window closed, the link
// dropped) with SIGHUP ignored, as under nohup: one status whenever it happens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

namespace {

// Reads what the program writes until `text` has come (or 10 s passed).
bool readUntil(int master, const std::string& text) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(text) != std::string::npos) return true;
        // The terminal's answers, as a terminal gives them.
        for (const auto& [question, answer] :
             {std::pair<std::string, std::string>{"\x1b[c", "\x1b[?62c"}, {"\x1b[5n", "\x1b[0n"}})
            for (std::size_t at = seen.find(question); at != std::string::npos;
                 at = seen.find(question, at + 1)) {
                const ssize_t ignored = ::write(master, answer.data(), answer.size());
                (void)ignored;
            }
        const std::size_t keep = std::min<std::size_t>(seen.size(), 8);
        seen.erase(0, seen.size() - keep);  // a question may be split across reads
    }
    return false;
}

TEST(LostTerminal, TheSameStatusAtThePromptAndDuringTheAnimation) {
    for (const bool animating : {false, true}) {
        SCOPED_TRACE(animating ? "during the animation" : "at the prompt");
        int master = -1;
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGHUP, SIG_IGN);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execl(STARFIELD_BINARY, STARFIELD_BINARY, "--display=terminal",
                  "--terminal-graphics=halfblock", nullptr);
            _exit(127);
        }
        ASSERT_TRUE(readUntil(master, "Number of stars"));
        if (animating) {
            ASSERT_EQ(::write(master, "100\r", 4), 4);
            ASSERT_TRUE(readUntil(master, "\xe2\x96\x80"));  // half blocks: the picture
        }
        ::close(master);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
    }
}

}  // namespace
