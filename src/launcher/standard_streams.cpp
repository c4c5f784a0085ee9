#include "launcher/standard_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/message_text.hpp"

namespace launcher {

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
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
        const ssize_t n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {  // a descriptor left non-blocking by whoever passed it
                pollfd p{STDIN_FILENO, POLLIN, 0};
                ::poll(&p, 1, -1);
                continue;
            }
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
