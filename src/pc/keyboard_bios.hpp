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
// decides, and the codes it gives only for a combination (Ctrl+Left, Alt+1,
// Shift+F1, and F11 and F12, which the BIOS moves above the older codes).
namespace scan {
inline constexpr std::uint8_t escape = 0x01, digit1 = 0x02, digit2 = 0x03, digit0 = 0x0B,
                              minus = 0x0C, equals = 0x0D, backspace = 0x0E, tab = 0x0F, q = 0x10,
                              p = 0x19, leftBracket = 0x1A, rightBracket = 0x1B, enter = 0x1C,
                              a = 0x1E, l = 0x26, semicolon = 0x27, apostrophe = 0x28, grave = 0x29,
                              backslash = 0x2B, z = 0x2C, m = 0x32, comma = 0x33, period = 0x34,
                              slash = 0x35, keypadMultiply = 0x37, space = 0x39, f1 = 0x3B,
                              f10 = 0x44, home = 0x47, up = 0x48, pageUp = 0x49, keypadMinus = 0x4A,
                              left = 0x4B, keypadCentre = 0x4C, right = 0x4D, keypadPlus = 0x4E,
                              end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53,
                              f11 = 0x57, f12 = 0x58;
// Combinations: Ctrl+2 is the NUL key, Shift+Tab keeps Tab's code.
inline constexpr std::uint8_t ctrl2 = digit2, shiftTab = tab;
inline constexpr std::uint8_t shiftF1 = 0x54, shiftF10 = 0x5D, ctrlF1 = 0x5E, ctrlF10 = 0x67,
                              altF1 = 0x68, altF10 = 0x71, ctrlPrintScreen = 0x72, ctrlLeft = 0x73,
                              ctrlRight = 0x74, ctrlEnd = 0x75, ctrlPageDown = 0x76,
                              ctrlHome = 0x77, alt1 = 0x78, alt0 = 0x81, altMinus = 0x82,
                              altEquals = 0x83, ctrlPageUp = 0x84, storedF11 = 0x85,
                              storedF12 = 0x86, shiftF11 = 0x87, shiftF12 = 0x88, ctrlF11 = 0x89,
                              ctrlF12 = 0x8A, altF11 = 0x8B, altF12 = 0x8C;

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
