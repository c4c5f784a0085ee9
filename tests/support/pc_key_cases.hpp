#pragma once
// Keys of a PC keyboard on a US layout and what the keyboard BIOS stores for each, for every host.

#include <optional>
#include <string>
#include <vector>

#include "pc/key_table.hpp"

namespace testing_support {

// One key going down, described the way each host can be made to report it.
struct PcKeyCase {
    std::string name;
    pc::PhysicalKey key;
    pc::Modifiers modifiers;
    // What a US layout types with the key and Shift (the text a window gets
    // behind the key, the browser's `key`); 0 for keys that type nothing.
    char typed;
    // The bytes a terminal of the xterm family sends for it, in kitty's
    // keyboard protocol where only that tells the key apart (the keypad's
    // cursor keys from the grey ones, Ctrl+M from Enter, Pause and PrtSc).
    std::string terminal;
    std::optional<pc::KeyPress> expected;
    pc::NumLock numLock = pc::NumLock::off;
};

namespace pc_keys {

using K = pc::PhysicalKey;
inline constexpr pc::Modifiers none{}, shift{true, false, false}, ctrl{false, true, false},
    alt{false, false, true}, ctrlShift{true, true, false}, ctrlAlt{false, true, true};
inline const std::string esc = "\x1b", csi = "\x1b[", ss3 = "\x1bO";

inline pc::KeyPress bios(int character, int scan) {
    return pc::KeyPress{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

}  // namespace pc_keys

// The table: every extended key the key poll recognises, every key the line
// editor acts on, the keypad at both Num Lock levels, and the keys that store
// nothing.
inline std::vector<PcKeyCase> pcKeyCases() {
    using namespace pc_keys;
    const pc::NumLock numLock = pc::NumLock::on;
    std::vector<PcKeyCase> cases = {
        {"a", K::a, none, 'a', "a", bios('a', 0x1E)},
        {"Shift+A", K::a, shift, 'A', "A", bios('A', 0x1E)},
        {"Shift+1", K::digit1, shift, '!', "!", bios('!', 0x02)},
        {"Space", K::space, none, ' ', " ", bios(' ', 0x39)},
        {"Enter", K::enter, none, 0, "\r", bios(13, 0x1C)},
        {"Ctrl+Enter", K::enter, ctrl, 0, csi + "13;5u", bios(10, 0x1C)},
        {"keypad Enter", K::keypadEnter, none, 0, ss3 + "M", bios(13, 0xE0)},
        {"Esc", K::escape, none, 0, esc, bios(27, 0x01)},
        {"Backspace", K::backspace, none, 0, "\x7f", bios(8, 0x0E)},
        {"Alt+Backspace", K::backspace, alt, 0, esc + "\x7f", bios(0, 0x0E)},
        {"Tab", K::tab, none, 0, "\t", bios(9, 0x0F)},
        {"Shift+Tab", K::tab, shift, 0, csi + "Z", bios(0, 0x0F)},
        {"Ctrl+2", K::digit2, ctrl, '2', std::string(1, '\0'), bios(0, 0x03)},
        {"Ctrl+]", K::rightBracket, ctrl, ']', "\x1d", bios(0x1D, 0x1B)},
        {"Ctrl+\\", K::backslash, ctrl, '\\', "\x1c", bios(0x1C, 0x2B)},
        {"Ctrl+^", K::digit6, ctrlShift, '^', "\x1e", bios(0x1E, 0x07)},
        {"Ctrl+_", K::minus, ctrlShift, '_', "\x1f", bios(0x1F, 0x0C)},
        {"Ctrl+B", K::b, ctrl, 'b', "\x02", bios(2, 0x30)},
        {"Ctrl+C", K::c, ctrl, 'c', "\x03", bios(3, 0x2E)},
        {"Ctrl+E", K::e, ctrl, 'e', "\x05", bios(5, 0x12)},
        {"Ctrl+F", K::f, ctrl, 'f', "\x06", bios(6, 0x21)},
        {"Ctrl+G", K::g, ctrl, 'g', "\x07", bios(7, 0x22)},
        {"Ctrl+H", K::h, ctrl, 'h', csi + "104;5u", bios(8, 0x23)},
        {"Ctrl+J", K::j, ctrl, 'j', "\n", bios(10, 0x24)},
        {"Ctrl+K", K::k, ctrl, 'k', "\x0b", bios(11, 0x25)},
        {"Ctrl+L", K::l, ctrl, 'l', "\x0c", bios(12, 0x26)},
        {"Ctrl+M", K::m, ctrl, 'm', csi + "109;5u", bios(13, 0x32)},
        {"Ctrl+N", K::n, ctrl, 'n', "\x0e", bios(14, 0x31)},
        {"Ctrl+R", K::r, ctrl, 'r', "\x12", bios(18, 0x13)},
        {"Ctrl+T", K::t, ctrl, 't', "\x14", bios(20, 0x14)},
        {"Ctrl+U", K::u, ctrl, 'u', "\x15", bios(21, 0x16)},
        {"Alt+minus", K::minus, alt, '-', esc + "-", bios(0, 0x82)},
        {"Alt+equals", K::equals, alt, '=', esc + "=", bios(0, 0x83)},
        // The separate cursor block.
        {"Home", K::home, none, 0, csi + "H", bios(0xE0, 0x47)},
        {"Up", K::up, none, 0, csi + "A", bios(0xE0, 0x48)},
        {"PgUp", K::pageUp, none, 0, csi + "5~", bios(0xE0, 0x49)},
        {"Left", K::left, none, 0, csi + "D", bios(0xE0, 0x4B)},
        {"Right", K::right, none, 0, csi + "C", bios(0xE0, 0x4D)},
        {"End", K::end, none, 0, csi + "F", bios(0xE0, 0x4F)},
        {"Down", K::down, none, 0, csi + "B", bios(0xE0, 0x50)},
        {"PgDn", K::pageDown, none, 0, csi + "6~", bios(0xE0, 0x51)},
        {"Ins", K::insert, none, 0, csi + "2~", bios(0xE0, 0x52)},
        {"Del", K::del, none, 0, csi + "3~", bios(0xE0, 0x53)},
        {"Ctrl+Left", K::left, ctrl, 0, csi + "1;5D", bios(0xE0, 0x73)},
        {"Ctrl+Right", K::right, ctrl, 0, csi + "1;5C", bios(0xE0, 0x74)},
        {"Ctrl+End", K::end, ctrl, 0, csi + "1;5F", bios(0xE0, 0x75)},
        {"Ctrl+PgDn", K::pageDown, ctrl, 0, csi + "6;5~", bios(0xE0, 0x76)},
        {"Ctrl+Home", K::home, ctrl, 0, csi + "1;5H", bios(0xE0, 0x77)},
        {"Ctrl+PgUp", K::pageUp, ctrl, 0, csi + "5;5~", bios(0xE0, 0x84)},
        {"Ctrl+Up", K::up, ctrl, 0, csi + "1;5A", bios(0xE0, 0x8D)},
        {"Alt+Left", K::left, alt, 0, csi + "1;3D", bios(0, 0x9B)},
        // The keypad: its cursor keys with Num Lock off, its digits with it on,
        // and Shift or Ctrl taking the other level back.
        {"keypad Home", K::keypad7, none, 0, csi + "57423u", bios(0, 0x47)},
        {"keypad Left", K::keypad4, none, 0, csi + "57417u", bios(0, 0x4B)},
        {"keypad 5", K::keypad5, none, 0, csi + "E", bios(0, 0x4C)},
        {"keypad Del", K::keypadDecimal, none, 0, csi + "57426u", bios(0, 0x53)},
        {"keypad Ctrl+Left", K::keypad4, ctrl, 0, csi + "57417;5u", bios(0, 0x73)},
        {"keypad Ctrl+PgUp", K::keypad9, ctrl, 0, csi + "57421;5u", bios(0, 0x84)},
        {"Num Lock keypad 4", K::keypad4, none, '4', ss3 + "t", bios('4', 0x4B), numLock},
        {"Num Lock keypad 7", K::keypad7, none, '7', ss3 + "w", bios('7', 0x47), numLock},
        {"Num Lock keypad decimal", K::keypadDecimal, none, '.', ss3 + "n", bios('.', 0x53),
         numLock},
        {"Num Lock Shift+keypad 4", K::keypad4, shift, 0, csi + "57403;2u", bios(0, 0x4B), numLock},
        {"Num Lock Shift+keypad 7", K::keypad7, shift, 0, csi + "57406;2u", bios(0, 0x47), numLock},
        {"Num Lock Ctrl+keypad 4", K::keypad4, ctrl, 0, csi + "57403;5u", bios(0, 0x73), numLock},
        {"keypad minus", K::keypadMinus, none, '-', ss3 + "m", bios('-', 0x4A), numLock},
        {"keypad plus", K::keypadPlus, none, '+', ss3 + "k", bios('+', 0x4E)},
        {"keypad multiply", K::keypadMultiply, none, '*', ss3 + "j", bios('*', 0x37)},
        {"keypad slash", K::keypadSlash, none, '/', ss3 + "o", bios('/', 0xE0)},
        // Pause and PrtSc count only with Ctrl, and not with Alt as well.
        {"Ctrl+Break", K::pause, ctrl, 0, csi + "57362;5u", pc::kCtrlBreakEntry},
        {"Pause", K::pause, none, 0, csi + "57362u", std::nullopt},
        {"Ctrl+Alt+Pause", K::pause, ctrlAlt, 0, csi + "57362;7u", std::nullopt},
        {"Ctrl+PrtSc", K::printScreen, ctrl, 0, csi + "57361;5u", bios(0, 0x72)},
        {"PrtSc", K::printScreen, none, 0, csi + "57361u", std::nullopt},
        {"Alt+PrtSc", K::printScreen, alt, 0, csi + "57361;3u", std::nullopt},
    };

    // Alt with every letter and digit, and the digits alone.
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firsts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char letter = rows[r][i];
            cases.push_back({std::string("Alt+") + letter, pc::letterKey(letter), alt, letter,
                             esc + letter, bios(0, firsts[r] + i)});
        }
    const K digitKeys[] = {K::digit1, K::digit2, K::digit3, K::digit4, K::digit5,
                           K::digit6, K::digit7, K::digit8, K::digit9, K::digit0};
    const std::string digits = "1234567890";
    for (int d = 0; d < 10; ++d) {
        const std::string digit(1, digits[d]);
        cases.push_back({digit, digitKeys[d], none, digits[d], digit, bios(digits[d], 0x02 + d)});
        cases.push_back(
            {"Alt+" + digit, digitKeys[d], alt, digits[d], esc + digit, bios(0, 0x78 + d)});
    }

    // The function keys with each modifier; F11 and F12 have codes of their own.
    struct Level {
        const char* prefix;
        pc::Modifiers modifiers;
        int parameter;  // xterm's modifier parameter
        int f1, f11;
    };
    const Level levels[] = {{"", none, 1, 0x3B, 0x85},
                            {"Shift+", shift, 2, 0x54, 0x87},
                            {"Ctrl+", ctrl, 5, 0x5E, 0x89},
                            {"Alt+", alt, 3, 0x68, 0x8B}};
    const char* const tilde[] = {"",   "",   "",   "",   "",   "15", "17",
                                 "18", "19", "20", "21", "23", "24"};
    for (const Level& level : levels)
        for (int f = 1; f <= 12; ++f) {
            const std::string n = std::to_string(level.parameter);
            std::string bytes;
            if (f <= 4)
                bytes = level.parameter == 1 ? ss3 + "PQRS"[f - 1] : csi + "1;" + n + "PQRS"[f - 1];
            else
                bytes = csi + tilde[f] + (level.parameter == 1 ? "" : ";" + n) + "~";
            const int scan = f <= 10 ? level.f1 + f - 1 : level.f11 + f - 11;
            cases.push_back({level.prefix + std::string("F") + std::to_string(f),
                             pc::functionKey(f), level.modifiers, 0, bytes, bios(0, scan)});
        }
    return cases;
}

}  // namespace testing_support
