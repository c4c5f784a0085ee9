#pragma once
// One read of what the terminal sent, through the key decoder: how the host takes input.

#include <cstddef>
#include <vector>

#include "host/terminal/key_decoder.hpp"

namespace host::terminal {

// What one read found; each caller decides what to do about it.
enum class ReadOutcome {
    decoded,      // bytes came and went through the decoder
    nothingYet,   // nothing is waiting (the terminal is read without blocking)
    interrupted,  // a signal came first
    gone,         // end of file or an error: the terminal has gone
};

inline constexpr std::size_t kReadBytes = 4096;

// Reads once from the terminal, at most `most` bytes, and appends what the
// decoder makes of them to `items`.
ReadOutcome readAndDecode(int fd, KeyDecoder& decoder, std::vector<TerminalInput>& items,
                          std::size_t most = kReadBytes);

}  // namespace host::terminal
