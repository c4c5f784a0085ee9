#include "pc/key_table.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace pc {
namespace {

// A key as the BIOS's translation takes it: its make code, whether it came
// behind E0h, the shift state, and the layout's letter for Ctrl with a letter
// key (0 otherwise).
struct KeyEvent {
    std::uint8_t scan = 0;
    bool grey = false;
    Modifiers modifiers;
    std::uint8_t character = 0;
};

// One entry of the BIOS translation: high byte scan code, low byte character
// code, as the BIOS returns it; 0xFFFF where the BIOS stores nothing.
constexpr std::uint16_t kNone = 0xFFFF;

struct Row {
    std::uint16_t normal, shift, ctrl, alt;
};

constexpr Row letter(std::uint8_t scanCode, char lower) {
    const auto s = static_cast<std::uint16_t>(scanCode << 8);
    return Row{static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(lower)),
               static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(lower - 32)),
               static_cast<std::uint16_t>(s | (static_cast<std::uint8_t>(lower) & 0x1F)), s};
}

// The enhanced keyboard BIOS's table for the main block, the function keys and
// the keypad with Num Lock off, by make code.
std::array<Row, 0x59> makeTable() {
    std::array<Row, 0x59> t{};
    t.fill(Row{kNone, kNone, kNone, kNone});
    t[0x01] = {0x011B, 0x011B, 0x011B, 0x0100};
    const char* shifted = "!@#$%^&*()";
    for (int i = 0; i < 10; ++i) {
        const auto s = static_cast<std::uint16_t>((0x02 + i) << 8);
        const char digit = static_cast<char>(i == 9 ? '0' : '1' + i);
        t[0x02 + i] = {static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(digit)),
                       static_cast<std::uint16_t>(s | static_cast<std::uint8_t>(shifted[i])), kNone,
                       static_cast<std::uint16_t>((0x78 + i) << 8)};
    }
    t[0x03].ctrl = 0x0300;  // Ctrl+2, the NUL key
    t[0x07].ctrl = 0x071E;  // Ctrl+^
    t[0x0C] = {0x0C2D, 0x0C5F, 0x0C1F, 0x8200};
    t[0x0D] = {0x0D3D, 0x0D2B, kNone, 0x8300};
    t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    t[0x0F] = {0x0F09, 0x0F00, 0x9400, 0xA500};
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const std::uint8_t firsts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            t[firsts[r] + i] = letter(static_cast<std::uint8_t>(firsts[r] + i), rows[r][i]);
    t[0x1A] = {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00};
    t[0x1B] = {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00};
    t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
    t[0x27] = {0x273B, 0x273A, kNone, 0x2700};
    t[0x28] = {0x2827, 0x2822, kNone, 0x2800};
    t[0x29] = {0x2960, 0x297E, kNone, 0x2900};
    t[0x2B] = {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00};
    t[0x33] = {0x332C, 0x333C, kNone, 0x3300};
    t[0x34] = {0x342E, 0x343E, kNone, 0x3400};
    t[0x35] = {0x352F, 0x353F, kNone, 0x3500};
    t[0x37] = {0x372A, 0x372A, 0x9600, 0x3700};
    t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::uint16_t>(i);
        t[0x3B + i] = {static_cast<std::uint16_t>((0x3B + n) << 8),
                       static_cast<std::uint16_t>((0x54 + n) << 8),
                       static_cast<std::uint16_t>((0x5E + n) << 8),
                       static_cast<std::uint16_t>((0x68 + n) << 8)};
    }
    // The keypad with Num Lock off; Shift gives its digits. Alt with the
    // keypad composes character codes, which nobody needs here.
    t[0x47] = {0x4700, 0x4737, 0x7700, kNone};
    t[0x48] = {0x4800, 0x4838, 0x8D00, kNone};
    t[0x49] = {0x4900, 0x4939, 0x8400, kNone};
    t[0x4A] = {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    t[0x4B] = {0x4B00, 0x4B34, 0x7300, kNone};
    t[0x4C] = {0x4C00, 0x4C35, 0x8F00, kNone};
    t[0x4D] = {0x4D00, 0x4D36, 0x7400, kNone};
    t[0x4E] = {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    t[0x4F] = {0x4F00, 0x4F31, 0x7500, kNone};
    t[0x50] = {0x5000, 0x5032, 0x9100, kNone};
    t[0x51] = {0x5100, 0x5133, 0x7600, kNone};
    t[0x52] = {0x5200, 0x5230, 0x9200, kNone};
    t[0x53] = {0x5300, 0x532E, 0x9300, kNone};
    t[0x57] = {0x8500, 0x8700, 0x8900, 0x8B00};
    t[0x58] = {0x8600, 0x8800, 0x8A00, 0x8C00};
    return t;
}

const std::array<Row, 0x59>& table() {
    static const auto t = makeTable();
    return t;
}

std::optional<KeyPress> fromWord(std::uint16_t word) {
    if (word == kNone) return std::nullopt;
    return KeyPress{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

// The separate cursor block: E0h as the character code, its own Alt codes.
std::optional<KeyPress> greyKey(const KeyEvent& e) {
    struct Grey {
        std::uint8_t scanCode, ctrl, alt;
    };
    static constexpr Grey greys[] = {
        {0x47, 0x77, 0x97}, {0x48, 0x8D, 0x98}, {0x49, 0x84, 0x99}, {0x4B, 0x73, 0x9B},
        {0x4D, 0x74, 0x9D}, {0x4F, 0x75, 0x9F}, {0x50, 0x91, 0xA0}, {0x51, 0x76, 0xA1},
        {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3},
    };
    if (e.scan == scan::enter) {  // keypad Enter
        if (e.modifiers.alt) return KeyPress{0, 0xA6};
        return KeyPress{static_cast<std::uint8_t>(e.modifiers.ctrl ? 0x0A : 0x0D), 0xE0};
    }
    if (e.scan == scan::slash) {  // keypad slash
        if (e.modifiers.alt) return KeyPress{0, 0xA4};
        if (e.modifiers.ctrl) return KeyPress{0, 0x95};
        return KeyPress{'/', 0xE0};
    }
    for (const Grey& g : greys) {
        if (g.scanCode != e.scan) continue;
        if (e.modifiers.alt) return KeyPress{0, g.alt};
        return KeyPress{0xE0, e.modifiers.ctrl ? g.ctrl : g.scanCode};
    }
    return std::nullopt;
}

// The enhanced keyboard BIOS's translation of a make code with the shift state.
std::optional<KeyPress> translate(const KeyEvent& e) {
    if (e.grey) return greyKey(e);
    if (e.scan >= table().size()) return std::nullopt;
    const Row& row = table()[e.scan];
    if (e.modifiers.alt) return fromWord(row.alt);
    if (e.modifiers.ctrl) {
        if (scan::isLetterKey(e.scan) && std::isalpha(e.character))
            return KeyPress{static_cast<std::uint8_t>(e.character & 0x1F), e.scan};
        return fromWord(row.ctrl);
    }
    return fromWord(e.modifiers.shift ? row.shift : row.normal);
}

// The letter a layout character is, in lower case; 0 for anything else.
std::uint8_t letterOf(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c + 32);
    return 0;
}

// The key of the main block with this make code (never one of the grey
// keys or the keypad's, which share their codes).
std::optional<PhysicalKey> mainBlockKey(std::uint8_t makeCode) {
    for (const PhysicalKey key : allPhysicalKeys()) {
        const PhysicalKeyInfo& info = physicalKeyInfo(key);
        if (info.makeCode == makeCode && !info.grey && info.group != KeyGroup::keypad) return key;
    }
    return std::nullopt;
}

// The key and shift state that type a character on a US layout, found in
// the BIOS's own table.
std::optional<KeyEvent> usKeyEventFor(std::uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        auto e = usKeyEventFor(static_cast<std::uint8_t>(c + 32));
        e->modifiers.shift = true;
        e->character = c;
        return e;
    }
    const auto& t = table();
    for (std::uint8_t s = 1; s < t.size(); ++s) {
        if (s == scan::keypadMinus || s == scan::keypadPlus || s == scan::keypadMultiply) continue;
        if (t[s].normal != kNone && (t[s].normal & 0xFF) == c && c != 0)
            return KeyEvent{s, false, {}, static_cast<std::uint8_t>(c >= 0x20 ? c : 0)};
        if (t[s].shift != kNone && (t[s].shift & 0xFF) == c && c >= 0x20 &&
            (t[s].shift >> 8) == s && s < scan::home)
            return KeyEvent{s, false, {true, false, false}, c};
    }
    // Control codes come from Ctrl with the key that carries them.
    for (std::uint8_t s = 1; s < t.size(); ++s)
        if (t[s].ctrl != kNone && (t[s].ctrl & 0xFF) == c && c != 0 && s < scan::home) {
            const std::uint8_t letterChar =
                scan::isLetterKey(s) ? static_cast<std::uint8_t>(t[s].normal & 0xFF) : 0;
            return KeyEvent{s, false, {false, true, false}, letterChar};
        }
    return std::nullopt;
}

}  // namespace

std::optional<KeyPress> biosKeyFor(const KeyStroke& stroke) {
    const Modifiers& m = stroke.modifiers;
    // Ctrl makes Pause the Break key and PrtSc a key of its own; alone they
    // store nothing (PrtSc prints the screen), and with Alt PrtSc is SysRq.
    if (stroke.key == PhysicalKey::pause) {
        if (m.ctrl && !m.alt) return kCtrlBreakEntry;
        return std::nullopt;
    }
    if (stroke.key == PhysicalKey::printScreen) {
        if (m.ctrl && !m.alt) return KeyPress{0, scan::ctrlPrintScreen};
        return std::nullopt;
    }
    const PhysicalKeyInfo& info = physicalKeyInfo(stroke.key);
    KeyEvent event{info.makeCode, info.grey, m, 0};
    // Num Lock swaps the keypad's two levels, as the keyboard BIOS does.
    if (info.group == KeyGroup::keypad && stroke.numLock == NumLock::on && !m.ctrl && !m.alt)
        event.modifiers.shift = !m.shift;
    if (info.group == KeyGroup::typing) {
        if (!m.ctrl && !m.alt) {
            // The user's layout decides what a typing key types.
            if (stroke.character != 0) return KeyPress{stroke.character, info.makeCode};
        } else if (const std::uint8_t letter = letterOf(stroke.character)) {
            // Ctrl with a letter follows the layout's letter, not the key's
            // place. Alt with a letter is known only by its code, so it takes
            // the code of the key a US layout has that letter on.
            event.character = letter;
            if (m.alt) event.scan = physicalKeyInfo(letterKey(static_cast<char>(letter))).makeCode;
        }
    }
    return translate(event);
}

std::optional<KeyStroke> keyStrokeForCharacter(std::uint8_t c) {
    const auto event = usKeyEventFor(c);
    if (!event) return std::nullopt;
    const auto key = mainBlockKey(event->scan);
    if (!key) return std::nullopt;
    return KeyStroke{*key, event->modifiers, event->character};
}

std::optional<KeyPress> biosKeyForName(std::string_view name) {
    Modifiers mods;
    std::string rest(name);
    auto lower = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    // Peel modifiers off the front; the remaining text is the key ("Ctrl++"
    // names the plus key).
    for (;;) {
        const auto plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        const std::string mod = lower(rest.substr(0, plus));
        if (mod == "ctrl" || mod == "control")
            mods.ctrl = true;
        else if (mod == "shift")
            mods.shift = true;
        else if (mod == "alt")
            mods.alt = true;
        else
            return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    if (rest.empty()) return std::nullopt;
    const std::string key = lower(rest);
    auto stroke = [&](PhysicalKey physical) { return biosKeyFor(KeyStroke{physical, mods}); };
    // Break and PrtSc store something only with Ctrl, so only then are they
    // names of keys.
    if (key == "break") return stroke(PhysicalKey::pause);
    if (key == "prtsc" || key == "printscreen") return stroke(PhysicalKey::printScreen);
    struct Named {
        const char* name;
        PhysicalKey key;
    };
    using K = PhysicalKey;
    static constexpr Named named[] = {
        {"esc", K::escape},
        {"escape", K::escape},
        {"enter", K::enter},
        {"return", K::enter},
        {"tab", K::tab},
        {"backspace", K::backspace},
        {"bs", K::backspace},
        {"space", K::space},
        {"up", K::up},
        {"down", K::down},
        {"left", K::left},
        {"right", K::right},
        {"home", K::home},
        {"end", K::end},
        {"pgup", K::pageUp},
        {"pageup", K::pageUp},
        {"pgdn", K::pageDown},
        {"pagedown", K::pageDown},
        {"ins", K::insert},
        {"insert", K::insert},
        {"del", K::del},
        {"delete", K::del},
        {"kphome", K::keypad7},
        {"kpup", K::keypad8},
        {"kppgup", K::keypad9},
        {"kpleft", K::keypad4},
        {"kp5", K::keypad5},
        {"kpright", K::keypad6},
        {"kpend", K::keypad1},
        {"kpdown", K::keypad2},
        {"kppgdn", K::keypad3},
        {"kpins", K::keypad0},
        {"kpdel", K::keypadDecimal},
        {"kpminus", K::keypadMinus},
        {"kpplus", K::keypadPlus},
        {"kpmultiply", K::keypadMultiply},
        {"kpenter", K::keypadEnter},
        {"kpslash", K::keypadSlash},
        {"f11", K::f11},
        {"f12", K::f12},
    };
    for (const Named& n : named)
        if (key == n.name) return stroke(n.key);
    if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        // The whole rest is the number, written as on the key: "F1x", "F01"
        // and a number too long for any type name no key.
        int n = 0;
        const char* end = key.data() + key.size();
        const auto [stop, error] = std::from_chars(key.data() + 1, end, n);
        if (error != std::errc() || stop != end || key[1] == '0' || n < 1 || n > 10)
            return std::nullopt;
        return stroke(functionKey(n));
    }
    if (rest.size() == 1) {
        // A key named by the character it types: "Alt+X", "Ctrl+]".
        const auto c = static_cast<std::uint8_t>(rest[0]);
        if (c < 0x20 || c >= 0x7F) return std::nullopt;
        auto typed = keyStrokeForCharacter(c);
        if (!typed) return std::nullopt;
        typed->modifiers.ctrl = mods.ctrl;
        typed->modifiers.alt = mods.alt;
        if (mods.shift && !typed->modifiers.shift) {
            typed->modifiers.shift = true;
            typed->character = std::isalpha(c) ? static_cast<std::uint8_t>(std::toupper(c)) : 0;
        }
        return biosKeyFor(*typed);
    }
    return std::nullopt;
}

}  // namespace pc
