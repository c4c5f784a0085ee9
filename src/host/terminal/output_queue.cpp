/*
 * Drains the queue into a non-blocking descriptor: when the terminal is full, the rest stays
 * behind sent_ for the next call, while a failure other than EINTR drops it and reports the
 * terminal gone.
 */
#include "host/terminal/output_queue.hpp"

#include <unistd.h>

#include <cerrno>

namespace host::terminal {

bool OutputQueue::writeSome() {
    while (!empty()) {
        const ssize_t n = ::write(fd_, pending_.data() + sent_, pending_.size() - sent_);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        discard();
        return false;
    }
    discard();
    return true;
}

void OutputQueue::discard() {
    pending_.clear();
    sent_ = 0;
}

}  // namespace host::terminal
