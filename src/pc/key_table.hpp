#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keyboard_bios.hpp"

namespace pc {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Physical keys by their make code on a PC keyboard. The separate cursor
// block of an enhanced keyboard shares codes with the keypad and is told
// apart by `grey`.
namespace scan {
inline constexpr std::uint8_t escape = 0x01, digit1 = 0x02, digit0 = 0x0B, minus = 0x0C,
                              equals = 0x0D, backspace = 0x0E, tab = 0x0F, q = 0x10, p = 0x19,
                              leftBracket = 0x1A, rightBracket = 0x1B, enter = 0x1C, a = 0x1E,
                              l = 0x26, semicolon = 0x27, apostrophe = 0x28, grave = 0x29,
                              backslash = 0x2B, z = 0x2C, m = 0x32, comma = 0x33, period = 0x34,
                              slash = 0x35, keypadMultiply = 0x37, space = 0x39, f1 = 0x3B,
                              f10 = 0x44, home = 0x47, up = 0x48, pageUp = 0x49, keypadMinus = 0x4A,
                              left = 0x4B, keypadCentre = 0x4C, right = 0x4D, keypadPlus = 0x4E,
                              end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53,
                              f11 = 0x57, f12 = 0x58;
}  // namespace scan

// A key as a host sees it: which physical key, which modifiers, and the
// character the user's layout gives for it with Shift applied (0 for keys
// without one). For letters under Ctrl or Alt the host passes the letter.
struct KeyEvent {
    std::uint8_t scan = 0;
    bool grey = false;  // the separate cursor block, keypad Enter or keypad slash
    Modifiers modifiers;
    std::uint8_t character = 0;
};

// Special events that are not key presses of one physical key.
enum class SpecialKey : std::uint8_t { ctrlBreak, ctrlPrintScreen };

// What the keyboard BIOS stores for a key event; nothing for combinations it
// ignores (Ctrl with a punctuation key, say).
std::optional<KeyPress> biosKeyFor(const KeyEvent& event);
KeyPress biosKeyFor(SpecialKey key);

// The physical key that types a character on a US layout, for inputs that
// deliver characters only (a terminal). Shift is set when the character needs
// it. Nothing for characters no key types.
std::optional<KeyEvent> keyEventForCharacter(std::uint8_t character);

// Parses a key name such as "F1", "Ctrl+Left", "Alt+X", "Shift+Tab",
// "Ctrl+Break" or "Ins" into what the BIOS stores. Nothing for an unknown name.
std::optional<KeyPress> biosKeyForName(std::string_view name);

}  // namespace pc
