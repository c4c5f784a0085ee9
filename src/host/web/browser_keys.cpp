#include "host/web/browser_keys.hpp"

#include <cstdint>

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "pc/key_table.hpp"

namespace host::web {
namespace {

using K = pc::PhysicalKey;

// The browser names physical keys after their place on a US keyboard, so
// "KeyQ" is the key a French layout types "a" with.
constexpr KeyCode<std::string_view> kKeys[] = {
    {"KeyA", K::a},
    {"KeyB", K::b},
    {"KeyC", K::c},
    {"KeyD", K::d},
    {"KeyE", K::e},
    {"KeyF", K::f},
    {"KeyG", K::g},
    {"KeyH", K::h},
    {"KeyI", K::i},
    {"KeyJ", K::j},
    {"KeyK", K::k},
    {"KeyL", K::l},
    {"KeyM", K::m},
    {"KeyN", K::n},
    {"KeyO", K::o},
    {"KeyP", K::p},
    {"KeyQ", K::q},
    {"KeyR", K::r},
    {"KeyS", K::s},
    {"KeyT", K::t},
    {"KeyU", K::u},
    {"KeyV", K::v},
    {"KeyW", K::w},
    {"KeyX", K::x},
    {"KeyY", K::y},
    {"KeyZ", K::z},
    {"Digit1", K::digit1},
    {"Digit2", K::digit2},
    {"Digit3", K::digit3},
    {"Digit4", K::digit4},
    {"Digit5", K::digit5},
    {"Digit6", K::digit6},
    {"Digit7", K::digit7},
    {"Digit8", K::digit8},
    {"Digit9", K::digit9},
    {"Digit0", K::digit0},
    {"Minus", K::minus},
    {"Equal", K::equals},
    {"BracketLeft", K::leftBracket},
    {"BracketRight", K::rightBracket},
    {"Backslash", K::backslash},
    {"Semicolon", K::semicolon},
    {"Quote", K::apostrophe},
    {"Backquote", K::grave},
    {"Comma", K::comma},
    {"Period", K::period},
    {"Slash", K::slash},
    {"IntlBackslash", K::intlBackslash},
    {"Space", K::space},
    {"Enter", K::enter},
    {"Escape", K::escape},
    {"Backspace", K::backspace},
    {"Tab", K::tab},
    {"F1", K::f1},
    {"F2", K::f2},
    {"F3", K::f3},
    {"F4", K::f4},
    {"F5", K::f5},
    {"F6", K::f6},
    {"F7", K::f7},
    {"F8", K::f8},
    {"F9", K::f9},
    {"F10", K::f10},
    {"F11", K::f11},
    {"F12", K::f12},
    {"Insert", K::insert},
    {"Delete", K::del},
    {"Home", K::home},
    {"End", K::end},
    {"PageUp", K::pageUp},
    {"PageDown", K::pageDown},
    {"ArrowUp", K::up},
    {"ArrowDown", K::down},
    {"ArrowLeft", K::left},
    {"ArrowRight", K::right},
    {"NumpadDivide", K::keypadSlash},
    {"NumpadEnter", K::keypadEnter},
    {"NumpadMultiply", K::keypadMultiply},
    {"NumpadSubtract", K::keypadMinus},
    {"NumpadAdd", K::keypadPlus},
    {"Numpad7", K::keypad7},
    {"Numpad8", K::keypad8},
    {"Numpad9", K::keypad9},
    {"Numpad4", K::keypad4},
    {"Numpad5", K::keypad5},
    {"Numpad6", K::keypad6},
    {"Numpad1", K::keypad1},
    {"Numpad2", K::keypad2},
    {"Numpad3", K::keypad3},
    {"Numpad0", K::keypad0},
    {"NumpadDecimal", K::keypadDecimal},
    {"Pause", K::pause},
    {"PrintScreen", K::printScreen},
};

// The one character `key` holds, if it is one (not a key name such as
// "Enter" or "Dead"), in the PC's character set; 0 when it has none there.
std::optional<std::uint8_t> singleCharacter(std::string_view key) {
    const Utf8Step step = decodeUtf8(key);
    if (step.kind != Utf8Step::Kind::character || step.length != key.size()) return std::nullopt;
    const int code = unicodeToCp437(step.character);
    return code > 0 ? static_cast<std::uint8_t>(code) : 0;
}

}  // namespace

KeyMap<std::string_view> browserKeyMap() {
    return kKeys;
}

std::optional<pc::KeyPress> biosKeyForBrowser(const BrowserKey& key) {
    const auto physical = physicalKeyIn(browserKeyMap(), key.code);
    if (!physical) return std::nullopt;
    const pc::NumLock numLock = key.numLock ? pc::NumLock::on : pc::NumLock::off;
    const auto character = singleCharacter(key.key);

    // A typing key without Ctrl or Alt types what the layout puts on it, and
    // so does the third level (AltGr, which some systems report as Ctrl+Alt).
    if (pc::physicalKeyInfo(*physical).group == pc::KeyGroup::typing &&
        ((!key.ctrl && !key.alt) || key.altGraph)) {
        if (!character || *character == 0) return std::nullopt;
        return pc::biosKeyFor({*physical, {key.shift, false, false}, *character, numLock});
    }
    return pc::biosKeyFor(
        {*physical, {key.shift, key.ctrl, key.alt}, character.value_or(0), numLock});
}

}  // namespace host::web
