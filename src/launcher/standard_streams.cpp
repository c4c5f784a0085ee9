#include "launcher/standard_streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/message_text.hpp"
#include "host/stop_signals.hpp"

namespace launcher {
namespace {

// The most a write to a pipe takes without blocking once it is writable.
constexpr std::size_t kAtomicWrite = PIPE_BUF;

// Until the stream is ready; a stop signal held meanwhile ends the wait
// (thrown as StopSignal) rather than waiting for a reader or a writer that
// may never come.
void waitFor(int fd, short events) {
    // A stream open the other way (or not at all) is left to the read or
    // write to report: no wait would ever end.
    const int flags = ::fcntl(fd, F_GETFL);
    const int wanted = events == POLLIN ? O_RDONLY : O_WRONLY;
    if (flags < 0 || ((flags & O_ACCMODE) != O_RDWR && (flags & O_ACCMODE) != wanted)) return;
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {host::stopSignalWakeFd(), POLLIN, 0}};
        const int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) {
            host::throwIfStopSignalArrived();
            continue;
        }
        if (n > 0 && p[1].revents != 0) host::throwIfStopSignalArrived();
        // Anything but the wake (an error or a hang-up too) is for the read
        // or write to find out.
        if (n <= 0 || p[0].revents != 0) return;
        // The signal was already acted on; the wake stays readable.
        pollfd alone{fd, events, 0};
        ::poll(&alone, 1, -1);
        return;
    }
}

}  // namespace

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        waitFor(STDOUT_FILENO, POLLOUT);
        const ssize_t n =
            ::write(STDOUT_FILENO, bytes.data(), std::min(bytes.size(), kAtomicWrite));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (errno == EPIPE) throw ReaderGone{};
            throw StreamFailure{std::string("standard output: ") + std::strerror(errno)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void printError(std::string_view message) {
    std::string_view rest = message;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // Whatever a message quotes, the terminal gets only text.
        const std::string line = host::shownInMessage(rest.substr(0, end));
        std::fprintf(stderr, "starfield: %s\n", line.c_str());
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

std::optional<unsigned char> StdinReader::next() {
    while (position_ == size_) {
        if (ended_) return std::nullopt;
        waitFor(STDIN_FILENO, POLLIN);
        const ssize_t n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0) {
            // EAGAIN: a descriptor left non-blocking by whoever passed it.
            if (errno == EINTR || errno == EAGAIN) continue;
            // A directory, a descriptor open for writing only: not the
            // end of the input, which the program would report as such.
            throw StreamFailure{std::string("standard input: ") + std::strerror(errno)};
        }
        if (n == 0) {
            ended_ = true;
            return std::nullopt;
        }
        size_ = n;
        position_ = 0;
    }
    return static_cast<unsigned char>(buffer_[position_++]);
}

}  // namespace launcher
