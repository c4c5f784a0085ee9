/*
 * Makes a single read from the terminal, feeds what came to the key decoder and sorts the other
 * results into outcomes.
 */
#include "host/terminal/input_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace host::terminal {

ReadOutcome readAndDecode(int fd, KeyDecoder& decoder, std::vector<TerminalInput>& items,
                          std::size_t most) {
    char buffer[kReadBytes];
    const ssize_t n = ::read(fd, buffer, std::min(most, sizeof buffer));
    if (n > 0) {
        decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), items);
        return ReadOutcome::decoded;
    }
    if (n < 0 && errno == EINTR) return ReadOutcome::interrupted;
    if (n < 0 && errno == EAGAIN) return ReadOutcome::nothingYet;
    // A read of 0 bytes also ends here, so `most` must be at least 1.
    return ReadOutcome::gone;
}

}  // namespace host::terminal
