#pragma once
// The keyboard BIOS: its buffer of key presses and the scan codes it stores.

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

// Scan codes as the BIOS stores them: a key's make code where the key alone
// decides (pc/physical_key.cpp has every key's), and the codes it gives only
// for a combination.
namespace scan {
inline constexpr std::uint8_t digit2 = 0x03, tab = 0x0F, q = 0x10, p = 0x19, enter = 0x1C, a = 0x1E,
                              l = 0x26, z = 0x2C, m = 0x32, slash = 0x35, keypadMultiply = 0x37,
                              f1 = 0x3B, f10 = 0x44, home = 0x47, up = 0x48, pageUp = 0x49,
                              keypadMinus = 0x4A, left = 0x4B, right = 0x4D, keypadPlus = 0x4E,
                              end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53;
// Ctrl+2 is the NUL key; Shift+Tab keeps Tab's code.
inline constexpr std::uint8_t ctrl2 = digit2, shiftTab = tab;
// F1 to F10 with Shift, Ctrl and Alt run from shiftF1 to altF10, Alt with the
// digit row from alt1 to altEquals, and F11 and F12 with Shift, Ctrl and Alt
// from shiftF11 to altF12 (F11 and F12 alone store 85h and 86h).
inline constexpr std::uint8_t shiftF1 = 0x54, altF10 = 0x71, ctrlPrintScreen = 0x72,
                              ctrlLeft = 0x73, ctrlRight = 0x74, ctrlEnd = 0x75,
                              ctrlPageDown = 0x76, ctrlHome = 0x77, alt1 = 0x78, altEquals = 0x83,
                              shiftF11 = 0x87, altF12 = 0x8C;

// The letter keys' make codes, row by row (Q to P, A to L, Z to M), which
// are also what Alt with a letter stores.
constexpr bool isLetterKey(std::uint8_t s) {
    return (s >= q && s <= p) || (s >= a && s <= l) || (s >= z && s <= m);
}
}  // namespace scan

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
