// Frames a second that reach a terminal read as fast as it comes, and the
// processor time the program spends on them: starfield with 1760 stars on a
// pseudo-terminal whose far side answers the device-attributes requests at
// once and counts the synchronized updates.
//
//   terminal_rate STARFIELD COLUMNS ROWS [SECONDS] [GRAPHICS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The second field is the command name in parentheses, which may itself hold spaces or
    // parentheses, so counting starts after the last one, at field 3. Fields 14 and 15 are in
    // clock ticks: 250 and 50 at 100 ticks a second make 3 seconds.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s STARFIELD COLUMNS ROWS [SECONDS] [GRAPHICS]\n", argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[2]), rows = std::atoi(argv[3]);
    const double seconds = argc > 4 ? std::atof(argv[4]) : 5.0;
    const std::string graphics = argc > 5 ? argv[5] : "halfblock";
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    // The child starts with the pseudo-terminal as its standard streams and the size already set;
    // the parent keeps the master side.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        unsetenv("TMUX");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const std::string g = "--terminal-graphics=" + graphics;
        // The doubled backslash passes a backslash and an r, not a carriage return.
        execl(argv[1], argv[1], "--display=terminal", "--keys=1760\\r", g.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the parent's exit handlers and buffered output,
        // which the fork copied; the parent's read then fails and ends the loop.
        _exit(127);
    }
    const std::string request = "\x1b[c", begin = "\x1b[?2026h";
    std::string tail;
    long frames = 0, bytes = 0, framesAtStart = 0, bytesAtStart = 0;
    Clock::time_point start{};
    double cpuAtStart = 0;
    bool measuring = false;
    char buffer[1 << 16];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        const std::string seen = tail + std::string(buffer, static_cast<std::size_t>(n));
        for (std::size_t at = seen.find(request); at != std::string::npos;
             at = seen.find(request, at + 1))
            if (::write(master, "\x1b[?62;22c", 9) != 9) return 1;
        for (std::size_t at = seen.find(begin); at != std::string::npos;
             at = seen.find(begin, at + 1))
            ++frames;
        // The begin mark is eight bytes long. Keeping seven lets a mark split between two reads be
        // found, while a whole one never fits in the tail and so is not counted twice.
        tail = seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 7));
        bytes += n;
        // The first second is the program's start and the prompt.
        if (!measuring && frames > 70) {
            // The starting values are taken together, after this read has been counted, so that
            // frames, bytes and processor time cover the same span.
            measuring = true;
            start = Clock::now();
            framesAtStart = frames;
            bytesAtStart = bytes;
            cpuAtStart = cpuSeconds(pid);
        }
        if (measuring && Clock::now() - start >= std::chrono::duration<double>(seconds)) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before waitpid: once the child is reaped, its /proc entry is gone.
    const double cpu = cpuSeconds(pid) - cpuAtStart;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Without a start there is no span to divide by, so this test comes before the rates.
    if (!measuring) {
        std::fprintf(stderr, "the animation did not start\n");
        return 1;
    }
    const long counted = frames - framesAtStart;
    // For example, 350 frames, 700000 bytes and 1.5 seconds of processor time in 5 seconds print
    // as 70.0 frames/s, 2000 bytes/frame and 30.0%. Several busy threads can take the last figure
    // above 100%.
    std::printf("%dx%d %s: %.1f frames/s, %.0f bytes/frame, CPU %.1f%%\n", columns, rows,
                graphics.c_str(), static_cast<double>(counted) / elapsed,
                static_cast<double>(bytes - bytesAtStart) / static_cast<double>(counted),
                100.0 * cpu / elapsed);
    return 0;
}
