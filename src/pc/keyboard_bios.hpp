#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

// One key press as the keyboard BIOS stores it.
struct KeyPress {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

inline constexpr KeyPress kCtrlBreakEntry{0, 0};

// The type-ahead buffer. A real one holds 15 keys; this one holds whatever is
// typed ahead (a --keys text can be long), since losing keys helps nobody.
struct KeyboardBios {
    std::deque<KeyPress> buffer;
    // An enhanced (101/102-key) keyboard: the BIOS reports the separate
    // cursor block with character code E0h and knows the extra combinations.
    bool enhanced = true;
    // Set by Ctrl+Break, beside the 0/0 entry it leaves in the buffer.
    bool breakRequested = false;

    void press(KeyPress key) {
        if (key == kCtrlBreakEntry) breakRequested = true;
        buffer.push_back(key);
    }
    bool hasKey() const { return !buffer.empty(); }
    std::optional<KeyPress> peek() const {
        if (buffer.empty()) return std::nullopt;
        return buffer.front();
    }
    std::optional<KeyPress> read() {
        if (buffer.empty()) return std::nullopt;
        KeyPress key = buffer.front();
        buffer.pop_front();
        return key;
    }
    void flush() { buffer.clear(); }
};

}  // namespace pc
