#pragma once
// Bytes on their way to the terminal, written as fast as it takes them.

#include <cstdint>
#include <string>
#include <string_view>

namespace host::terminal {

// Bytes on their way to the terminal, written only as fast as it takes
// them: a terminal or a network link that falls behind never holds up the
// caller, who sees the queue still busy and skips a frame instead.
class OutputQueue {
  public:
    explicit OutputQueue(int fd) : fd_(fd) {}
    void append(std::string_view bytes) { pending_.append(bytes); }
    bool empty() const { return sent_ == pending_.size(); }
    // Writes what the terminal takes now. False when it is gone.
    bool writeSome();
    void discard();
    // Bytes the terminal has taken since the start, and the position just
    // past everything queued.
    std::uint64_t written() const { return written_; }
    std::uint64_t queuedEnd() const { return written_ + (pending_.size() - sent_); }

  private:
    int fd_;
    std::string pending_;
    std::size_t sent_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace host::terminal
