#pragma once
// The PC keyboard's physical keys under one name for every host, with what each key sends.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc {

// A key by its place on a PC keyboard, named after what a US layout prints on
// it. Letters, function keys and keypad digits stay in order: `letterKey`,
// `functionKey` and `keypadDigitKey` count on it.
enum class PhysicalKey : std::uint8_t {
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    minus, equals, leftBracket, rightBracket, backslash, semicolon, apostrophe, grave,
    comma, period, slash,
    intlBackslash,  // the key left of Z on ISO keyboards
    space, enter, escape, backspace, tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    // The separate cursor block.
    insert, del, home, end, pageUp, pageDown, up, down, left, right,
    keypadSlash, keypadEnter, keypadMultiply, keypadMinus, keypadPlus,
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadDecimal,
    pause, printScreen,
    // clang-format on
};

inline constexpr std::size_t kPhysicalKeyCount =
    static_cast<std::size_t>(PhysicalKey::printScreen) + 1;

// How a key stands on the keyboard for the BIOS's rules.
enum class KeyGroup : std::uint8_t {
    typing,  // the main block's character keys, which the user's layout decides
    keypad,  // the keypad's digit block, whose two levels Num Lock swaps
    other,
};

struct PhysicalKeyInfo {
    std::uint8_t makeCode;
    // Sent behind an E0h prefix: the separate cursor block, keypad Enter and
    // keypad slash share their make codes with older keys and are told apart
    // by it.
    bool grey;
    KeyGroup group;
};

const PhysicalKeyInfo& physicalKeyInfo(PhysicalKey key);

// Every physical key, in the order of the enumeration.
std::span<const PhysicalKey> allPhysicalKeys();

// The key of a letter ('a' to 'z') and of a keypad digit (0 to 9).
constexpr PhysicalKey letterKey(char letter) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::a) + (letter - 'a'));
}
constexpr PhysicalKey keypadDigitKey(int digit) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::keypad0) + digit);
}
// F1 to F12 by number.
constexpr PhysicalKey functionKey(int number) {
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::f1) + number - 1);
}

}  // namespace pc
