#pragma once
// The start's questions to the terminal, and what the answers and early keys leave the host.

#include <chrono>
#include <optional>
#include <vector>

#include "host/terminal/capabilities.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/terminal/terminal_device.hpp"
#include "host/terminal/terminal_settings.hpp"
#include "pc/keyboard_bios.hpp"

namespace host::terminal {

// What the start taught us about the terminal.
struct ProbeResult {
    Capabilities capabilities;
    // Typed before the answers were in; they go to the keyboard first.
    std::vector<pc::KeyPress> earlyKeys;
    // With whatever it still holds: the read that brought the last answer
    // may have ended in the middle of a key's sequence.
    KeyDecoder decoder;
    // When the questions went out, how many bytes they were, and when the
    // last answer came (none within the wait: it may still come, late).
    std::chrono::steady_clock::time_point askedAt;
    std::size_t askedBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> answeredAt;
};

// Asks the terminal (already taken, so raw and silent) what it can do and
// waits a little for the answers.
ProbeResult probeTerminal(const TerminalDevice& device, Dialect dialect,
                          const Environment& environment, TerminalGraphics choice);

}  // namespace host::terminal
