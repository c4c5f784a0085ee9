#include "host/web/browser_keys.hpp"

#include <cstdint>

#include "host/cp437.hpp"
#include "host/physical_key.hpp"
#include "host/utf8.hpp"
#include "pc/key_table.hpp"

namespace host::web {
namespace {

using Group = KeyGroup;
using PhysicalKey = host::PhysicalKey<std::string_view>;

// The browser names physical keys after their place on a US keyboard, so
// "KeyQ" is the key a French layout types "a" with.
constexpr PhysicalKey kKeys[] = {
    {"KeyA", 0x1E, false, Group::typing},         {"KeyB", 0x30, false, Group::typing},
    {"KeyC", 0x2E, false, Group::typing},         {"KeyD", 0x20, false, Group::typing},
    {"KeyE", 0x12, false, Group::typing},         {"KeyF", 0x21, false, Group::typing},
    {"KeyG", 0x22, false, Group::typing},         {"KeyH", 0x23, false, Group::typing},
    {"KeyI", 0x17, false, Group::typing},         {"KeyJ", 0x24, false, Group::typing},
    {"KeyK", 0x25, false, Group::typing},         {"KeyL", 0x26, false, Group::typing},
    {"KeyM", 0x32, false, Group::typing},         {"KeyN", 0x31, false, Group::typing},
    {"KeyO", 0x18, false, Group::typing},         {"KeyP", 0x19, false, Group::typing},
    {"KeyQ", 0x10, false, Group::typing},         {"KeyR", 0x13, false, Group::typing},
    {"KeyS", 0x1F, false, Group::typing},         {"KeyT", 0x14, false, Group::typing},
    {"KeyU", 0x16, false, Group::typing},         {"KeyV", 0x2F, false, Group::typing},
    {"KeyW", 0x11, false, Group::typing},         {"KeyX", 0x2D, false, Group::typing},
    {"KeyY", 0x15, false, Group::typing},         {"KeyZ", 0x2C, false, Group::typing},
    {"Digit1", 0x02, false, Group::typing},       {"Digit2", 0x03, false, Group::typing},
    {"Digit3", 0x04, false, Group::typing},       {"Digit4", 0x05, false, Group::typing},
    {"Digit5", 0x06, false, Group::typing},       {"Digit6", 0x07, false, Group::typing},
    {"Digit7", 0x08, false, Group::typing},       {"Digit8", 0x09, false, Group::typing},
    {"Digit9", 0x0A, false, Group::typing},       {"Digit0", 0x0B, false, Group::typing},
    {"Minus", 0x0C, false, Group::typing},        {"Equal", 0x0D, false, Group::typing},
    {"BracketLeft", 0x1A, false, Group::typing},  {"BracketRight", 0x1B, false, Group::typing},
    {"Backslash", 0x2B, false, Group::typing},    {"Semicolon", 0x27, false, Group::typing},
    {"Quote", 0x28, false, Group::typing},        {"Backquote", 0x29, false, Group::typing},
    {"Comma", 0x33, false, Group::typing},        {"Period", 0x34, false, Group::typing},
    {"Slash", 0x35, false, Group::typing},        {"IntlBackslash", 0x56, false, Group::typing},
    {"Space", 0x39, false, Group::other},         {"Enter", 0x1C, false, Group::other},
    {"Escape", 0x01, false, Group::other},        {"Backspace", 0x0E, false, Group::other},
    {"Tab", 0x0F, false, Group::other},           {"F1", 0x3B, false, Group::other},
    {"F2", 0x3C, false, Group::other},            {"F3", 0x3D, false, Group::other},
    {"F4", 0x3E, false, Group::other},            {"F5", 0x3F, false, Group::other},
    {"F6", 0x40, false, Group::other},            {"F7", 0x41, false, Group::other},
    {"F8", 0x42, false, Group::other},            {"F9", 0x43, false, Group::other},
    {"F10", 0x44, false, Group::other},           {"F11", 0x57, false, Group::other},
    {"F12", 0x58, false, Group::other},           {"Insert", 0x52, true, Group::other},
    {"Delete", 0x53, true, Group::other},         {"Home", 0x47, true, Group::other},
    {"End", 0x4F, true, Group::other},            {"PageUp", 0x49, true, Group::other},
    {"PageDown", 0x51, true, Group::other},       {"ArrowUp", 0x48, true, Group::other},
    {"ArrowDown", 0x50, true, Group::other},      {"ArrowLeft", 0x4B, true, Group::other},
    {"ArrowRight", 0x4D, true, Group::other},     {"NumpadDivide", 0x35, true, Group::other},
    {"NumpadEnter", 0x1C, true, Group::other},    {"NumpadMultiply", 0x37, false, Group::other},
    {"NumpadSubtract", 0x4A, false, Group::other}, {"NumpadAdd", 0x4E, false, Group::other},
    {"Numpad7", 0x47, false, Group::keypad},      {"Numpad8", 0x48, false, Group::keypad},
    {"Numpad9", 0x49, false, Group::keypad},      {"Numpad4", 0x4B, false, Group::keypad},
    {"Numpad5", 0x4C, false, Group::keypad},      {"Numpad6", 0x4D, false, Group::keypad},
    {"Numpad1", 0x4F, false, Group::keypad},      {"Numpad2", 0x50, false, Group::keypad},
    {"Numpad3", 0x51, false, Group::keypad},      {"Numpad0", 0x52, false, Group::keypad},
    {"NumpadDecimal", 0x53, false, Group::keypad},
};

const PhysicalKey* physicalKey(std::string_view code) {
    for (const PhysicalKey& key : kKeys)
        if (key.code == code) return &key;
    return nullptr;
}

// The one character `key` holds, if it is one (not a key name such as
// "Enter" or "Dead").
std::optional<char32_t> singleCharacter(std::string_view key) {
    const Utf8Step step = decodeUtf8(key);
    if (step.kind != Utf8Step::Kind::character || step.length != key.size()) return std::nullopt;
    return step.character;
}

std::uint8_t layoutLetter(std::string_view key) {
    const auto c = singleCharacter(key);
    if (!c) return 0;
    if (*c >= 'a' && *c <= 'z') return static_cast<std::uint8_t>(*c);
    if (*c >= 'A' && *c <= 'Z') return static_cast<std::uint8_t>(*c + 32);
    return 0;
}

}  // namespace

std::optional<pc::KeyPress> biosKeyForBrowser(const BrowserKey& key) {
    if (key.code == "Pause") {
        if (key.ctrl) return pc::biosKeyFor(pc::SpecialKey::ctrlBreak);
        return std::nullopt;
    }
    if (key.code == "PrintScreen") {
        if (key.ctrl && !key.alt) return pc::biosKeyFor(pc::SpecialKey::ctrlPrintScreen);
        return std::nullopt;
    }
    const PhysicalKey* physical = physicalKey(key.code);
    if (!physical) return std::nullopt;

    // A typing key without Ctrl or Alt types what the layout puts on it, and
    // so does the third level (AltGr, which some systems report as Ctrl+Alt).
    if (physical->group == Group::typing && ((!key.ctrl && !key.alt) || key.altGraph)) {
        const auto character = singleCharacter(key.key);
        if (!character) return std::nullopt;
        const int code = unicodeToCp437(*character);
        if (code <= 0) return std::nullopt;
        return pc::KeyPress{static_cast<std::uint8_t>(code), physical->scan};
    }

    pc::KeyEvent event{physical->scan, physical->grey, {key.shift, key.ctrl, key.alt}, 0};
    // Num Lock swaps the keypad's two levels, as the keyboard BIOS does.
    if (physical->group == Group::keypad && key.numLock && !key.ctrl && !key.alt)
        event.modifiers.shift = !event.modifiers.shift;
    if (physical->group == Group::typing) {
        event.character = layoutLetter(key.key);
        // Alt with a letter is known only by its code, so it follows the
        // letter the layout prints on the key, not the key's place.
        if (key.alt && event.character != 0)
            if (const auto us = pc::keyEventForCharacter(event.character)) event.scan = us->scan;
    }
    return pc::biosKeyFor(event);
}

}  // namespace host::web
