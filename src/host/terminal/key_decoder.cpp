#include "host/terminal/key_decoder.hpp"

#include <cctype>
#include <optional>
#include <utility>

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "pc/key_table.hpp"

namespace host::terminal {
namespace {

constexpr char kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 64;
constexpr std::size_t kLongestReply = 4096;
constexpr std::size_t kLongestSs3 = 8;

using pc::KeyStroke;
using pc::Modifiers;
using K = pc::PhysicalKey;

// What one sequence means, before the BIOS has its say: a key going down
// (to which an ESC prefix can still add Alt), a ready BIOS pair, an answer
// to a query, the suspend request, or nothing worth passing on.
struct Item {
    enum class Kind { none, stroke, press, reply, suspend };
    Kind kind = Kind::none;
    KeyStroke stroke;
    pc::KeyPress press;
    std::string reply;
};

// What is left of a sequence cut short (too long to hold, or its rest not
// come within the quiet time): the rest, when it comes, is not keys.
enum class Rest { none, sequence, string };

struct Parsed {
    Parsed(bool c, std::size_t n, Item i = {}) : complete(c), consumed(n), item(std::move(i)) {}
    bool complete = true;
    std::size_t consumed = 0;
    Item item;
    Rest rest = Rest::none;
    // For an answer cut short: its introducer, which with its final byte
    // still says what it answers.
    std::string restIntroducer;
};

Parsed cutShort(std::size_t consumed, Rest rest, std::string_view introducer = {}) {
    Parsed p{true, consumed};
    p.rest = rest;
    p.restIntroducer = introducer;
    return p;
}

Item strokeItem(KeyStroke e) {
    return Item{Item::Kind::stroke, e, {}, {}};
}
Item strokeItem(std::optional<KeyStroke> e) {
    return e ? strokeItem(*e) : Item{};
}
Item pressItem(pc::KeyPress p) {
    return Item{Item::Kind::press, {}, p, {}};
}
Item replyItem(std::string_view s) {
    return Item{Item::Kind::reply, {}, {}, std::string(s)};
}

KeyStroke stroke(K k, Modifiers m = {}) {
    return KeyStroke{k, m};
}

KeyStroke functionKey(int n, Modifiers m) {
    return stroke(pc::functionKey(n), m);
}

// The modifier parameter of xterm's scheme: 1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt); kitty adds Super and the lock keys, which the PC
// keyboard has no use for here.
Modifiers modifiersFrom(int parameter) {
    if (parameter < 2) return {};
    const int bits = parameter - 1;
    return Modifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & (2 | 8)) != 0};
}

Modifiers with(Modifiers m, const Modifiers& more) {
    m.shift = m.shift || more.shift;
    m.ctrl = m.ctrl || more.ctrl;
    m.alt = m.alt || more.alt;
    return m;
}

std::optional<KeyStroke> strokeForByte(std::uint8_t b) {
    if (b == 0x7F) return stroke(K::backspace);
    if (b == 0x00) return stroke(K::digit2, Modifiers{false, true, false});  // Ctrl+2
    if (b == static_cast<std::uint8_t>(kEsc)) return stroke(K::escape);
    // The control codes of letters come from Ctrl and the letter, except the
    // ones with keys of their own (Backspace, Tab, Enter).
    if (b >= 1 && b <= 26 && b != '\b' && b != '\t' && b != '\r') {
        const auto letter = static_cast<char>('a' + b - 1);
        return KeyStroke{pc::letterKey(letter), Modifiers{false, true, false},
                         static_cast<std::uint8_t>(letter)};
    }
    return pc::keyStrokeForCharacter(b);
}

// A key of the keypad's digit block named by its digit (kitty's KP_0 to
// KP_9, the application keypad's SS3 p to y), which means Num Lock is on.
KeyStroke keypadDigit(int digit, Modifiers m) {
    return KeyStroke{pc::keypadDigitKey(digit), m, 0, pc::NumLock::on};
}

std::optional<KeyStroke> tildeKey(int n, Modifiers m, Dialect dialect) {
    switch (n) {
        case 1:
        case 7:
            return stroke(K::home, m);
        case 2:
            return stroke(K::insert, m);
        case 3:
            return stroke(K::del, m);
        case 4:
        case 8:
            return stroke(K::end, m);
        case 5:
            return stroke(K::pageUp, m);
        case 6:
            return stroke(K::pageDown, m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(n - 10, m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(n - 11, m);
        case 23:
        case 24:
            return functionKey(n - 12, m);
        default:
            break;
    }
    // The codes of the keys past F12 on a terminal's keyboard, which PC
    // keyboards type with Shift and a function key.
    static constexpr int shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (shifted[i] == n) {
            m.shift = true;
            return functionKey(i + (dialect == Dialect::rxvt ? 3 : 1), m);
        }
    return std::nullopt;
}

std::optional<KeyStroke> letterKey(char final, Modifiers m) {
    switch (final) {
        case 'A':
            return stroke(K::up, m);
        case 'B':
            return stroke(K::down, m);
        case 'C':
            return stroke(K::right, m);
        case 'D':
            return stroke(K::left, m);
        case 'H':
            return stroke(K::home, m);
        case 'F':
            return stroke(K::end, m);
        case 'E':
            return stroke(K::keypad5, m);  // the keypad's centre key
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return functionKey(final - 'P' + 1, m);
        case 'Z':
            return stroke(K::tab, with(m, Modifiers{true, false, false}));
        default:
            return std::nullopt;
    }
}

// rxvt's lower-case arrows: Shift with CSI, Ctrl with SS3.
std::optional<KeyStroke> rxvtArrow(char final, Modifiers m) {
    if (final < 'a' || final > 'd') return std::nullopt;
    return letterKey(static_cast<char>(final - 'a' + 'A'), m);
}

// A key of kitty's keyboard protocol: a Unicode code point, or one of its
// numbers for keys that have none.
Item kittyKey(int code, Modifiers m) {
    switch (code) {
        case 27:
            return strokeItem(stroke(K::escape, m));
        case 13:
            return strokeItem(stroke(K::enter, m));
        case 9:
            return strokeItem(stroke(K::tab, m));
        case 127:
        case 8:
            return strokeItem(stroke(K::backspace, m));
        case 57361:
            return strokeItem(stroke(K::printScreen, m));
        case 57362:
            return strokeItem(stroke(K::pause, m));
        case 57409:
            return strokeItem(KeyStroke{K::keypadDecimal, m, 0, pc::NumLock::on});
        case 57410:
            return strokeItem(stroke(K::keypadSlash, m));
        case 57411:
            return strokeItem(stroke(K::keypadMultiply, m));
        case 57412:
            return strokeItem(stroke(K::keypadMinus, m));
        case 57413:
            return strokeItem(stroke(K::keypadPlus, m));
        case 57414:
            return strokeItem(stroke(K::keypadEnter, m));
        // The keypad's digit block with Num Lock off.
        case 57417:
            return strokeItem(stroke(K::keypad4, m));
        case 57418:
            return strokeItem(stroke(K::keypad6, m));
        case 57419:
            return strokeItem(stroke(K::keypad8, m));
        case 57420:
            return strokeItem(stroke(K::keypad2, m));
        case 57421:
            return strokeItem(stroke(K::keypad9, m));
        case 57422:
            return strokeItem(stroke(K::keypad3, m));
        case 57423:
            return strokeItem(stroke(K::keypad7, m));
        case 57424:
            return strokeItem(stroke(K::keypad1, m));
        case 57425:
            return strokeItem(stroke(K::keypad0, m));
        case 57426:
            return strokeItem(stroke(K::keypadDecimal, m));
        case 57427:
            return strokeItem(stroke(K::keypad5, m));
        default:
            break;
    }
    if (code >= 57399 && code <= 57408) return strokeItem(keypadDigit(code - 57399, m));
    if (code == 'z' && m.ctrl && !m.alt && !m.shift) return Item{Item::Kind::suspend, {}, {}, {}};
    if (code >= 0x20 && code < 0x7F) {
        auto e = pc::keyStrokeForCharacter(static_cast<std::uint8_t>(code));
        if (!e) return {};
        if (m.shift && !e->modifiers.shift) {
            // The code is the key's unshifted character; Shift picks the
            // other one, which only a letter can say here.
            e->character = std::isalpha(code) ? static_cast<std::uint8_t>(std::toupper(code)) : 0;
        }
        e->modifiers = with(e->modifiers, m);
        return strokeItem(*e);
    }
    if (code >= 0x80 && !m.ctrl && !m.alt) {
        const int c = unicodeToCp437(static_cast<char32_t>(code));
        if (c > 0) return pressItem(pc::KeyPress{static_cast<std::uint8_t>(c), 0});
    }
    return {};
}

// A character of the terminal's UTF-8 input. The rest of a character cut
// off by the end of a read is waited for, like the rest of a sequence.
Parsed utf8At(std::string_view s, bool final) {
    const Utf8Step step = decodeUtf8(s);
    switch (step.kind) {
        case Utf8Step::Kind::incomplete:
            return final ? Parsed{true, s.size()} : Parsed{false, 0};
        case Utf8Step::Kind::invalid:
            return Parsed{true, step.length};
        case Utf8Step::Kind::character:
            break;
    }
    const int code = unicodeToCp437(step.character);
    if (code <= 0) return Parsed{true, step.length};
    return Parsed{true, step.length, pressItem(pc::KeyPress{static_cast<std::uint8_t>(code), 0})};
}

// DCS and APC strings end with ST (ESC \) or, from some terminals, BEL.
Parsed stringAt(std::string_view s, bool final) {
    for (std::size_t i = 2; i < s.size() && i < kLongestReply; ++i) {
        if (s[i] == '\a') return Parsed{true, i + 1, replyItem(s.substr(0, i + 1))};
        if (s[i] == kEsc && i + 1 < s.size() && s[i + 1] == '\\')
            return Parsed{true, i + 2, replyItem(s.substr(0, i + 2))};
    }
    if (s.size() >= kLongestReply) {
        // An ESC at the cut may begin the terminator: it stays for the rest.
        return cutShort(kLongestReply - (s[kLongestReply - 1] == kEsc ? 1 : 0), Rest::string);
    }
    if (final) return cutShort(s.size(), Rest::string);
    return Parsed{false, 0};
}

Parsed csiAt(std::string_view s, bool final, Dialect dialect) {
    if (s.size() > 2 && s[2] == '[') {  // the Linux console's F1 to F5
        if (s.size() < 4) return final ? cutShort(s.size(), Rest::sequence) : Parsed{false, 0};
        const char f = s[3];
        if (f >= 'A' && f <= 'E') return Parsed{true, 4, strokeItem(functionKey(f - 'A' + 1, {}))};
        return Parsed{true, 4};
    }
    std::size_t i = 2;
    char privateMarker = 0;
    if (i < s.size() && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?'))
        privateMarker = s[i++];
    std::vector<int> params{0};
    bool inSubParameter = false;
    char intermediate = 0;
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (i >= kLongestSequence)
            return cutShort(i, Rest::sequence, privateMarker != 0 ? s.substr(0, 3) : "");
        if (c >= '0' && c <= '9') {
            if (!inSubParameter && params.back() < 100000)
                params.back() = params.back() * 10 + (c - '0');
        } else if (c == ':') {
            inSubParameter = true;  // kitty's alternate keys and event types
        } else if (c == ';') {
            params.push_back(0);
            inSubParameter = false;
        } else if (c == '$' && privateMarker == 0 && intermediate == 0 &&
                   (i + 1 < s.size() ? s[i + 1] != 'y' : final)) {
            // rxvt's Shift suffix, not an intermediate byte. At the end of
            // what has come, the next byte tells: a "y" makes a mode report.
            break;
        } else if (c >= 0x20 && c <= 0x2F) {
            intermediate = static_cast<char>(c);
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            return Parsed{true, i};  // a broken sequence: drop what came so far
        }
    }
    if (i >= s.size()) {
        // A lone "CSI $" may still become a mode report.
        return final ? cutShort(s.size(), Rest::sequence, privateMarker != 0 ? s.substr(0, 3) : "")
                     : Parsed{false, 0};
    }
    const char f = s[i];
    const std::size_t consumed = i + 1;
    const std::string_view whole = s.substr(0, consumed);
    // Keys never carry a private marker; answers do. "n" ends the status
    // report's answer.
    if (privateMarker != 0 || (intermediate == '$' && f == 'y') || f == 'n')
        return Parsed{true, consumed, replyItem(whole)};
    const int p0 = params[0];
    const Modifiers m = modifiersFrom(params.size() > 1 ? params[1] : 0);
    Item item;
    switch (f) {
        case '~':
            item = strokeItem(tildeKey(p0, m, dialect));
            break;
        case '$':
            item = strokeItem(tildeKey(p0, with(m, {.shift = true}), dialect));
            break;
        case '^':
            item = strokeItem(tildeKey(p0, with(m, {.ctrl = true}), dialect));
            break;
        case '@':
            item = strokeItem(tildeKey(p0, with(m, {.shift = true, .ctrl = true}), dialect));
            break;
        case 'u':
            item = kittyKey(p0, m);
            break;
        default:
            if (auto e = letterKey(f, m))
                item = strokeItem(*e);
            else
                item = strokeItem(rxvtArrow(f, with(m, {.shift = true})));
    }
    return Parsed{true, consumed, item};
}

Parsed ss3At(std::string_view s, bool final) {
    std::size_t i = 2;
    int modifier = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (i >= kLongestSs3) return cutShort(i, Rest::sequence);
        modifier = modifier * 10 + (s[i++] - '0');
    }
    if (i >= s.size()) {
        if (!final) return Parsed{false, 0};
        return i > 2 ? cutShort(i, Rest::sequence) : Parsed{true, s.size()};
    }
    const char f = s[i];
    const Modifiers m = modifiersFrom(modifier);
    Item item;
    if (auto letter = letterKey(f, m)) {
        item = strokeItem(*letter);
    } else if (auto arrow = rxvtArrow(f, with(m, {.ctrl = true}))) {
        item = strokeItem(*arrow);
    } else if (f == 'M') {
        item = strokeItem(stroke(K::keypadEnter, m));  // the keypad in application mode
    } else if (f >= 'p' && f <= 'y') {
        item = strokeItem(keypadDigit(f - 'p', m));
    } else if (f == 'j') {
        item = strokeItem(stroke(K::keypadMultiply, m));
    } else if (f == 'k') {
        item = strokeItem(stroke(K::keypadPlus, m));
    } else if (f == 'm') {
        item = strokeItem(stroke(K::keypadMinus, m));
    } else if (f == 'n') {
        item = strokeItem(KeyStroke{K::keypadDecimal, m, 0, pc::NumLock::on});
    } else if (f == 'o') {
        item = strokeItem(stroke(K::keypadSlash, m));
    } else if (f == 'X') {
        item = strokeItem(pc::keyStrokeForCharacter('='));
    }
    return Parsed{true, i + 1, item};
}

Item withAlt(Item item) {
    if (item.kind == Item::Kind::stroke) {
        item.stroke.modifiers.alt = true;
        return item;
    }
    if (item.kind == Item::Kind::reply) return item;
    return {};  // Alt with a character that has no key of its own
}

Parsed parseAt(std::string_view s, bool final, Dialect dialect) {
    const auto b = static_cast<std::uint8_t>(s[0]);
    if (b != static_cast<std::uint8_t>(kEsc)) {
        if (b >= 0x80) return utf8At(s, final);
        if (b == 0x1A) return Parsed{true, 1, Item{Item::Kind::suspend, {}, {}, {}}};
        return Parsed{true, 1, strokeItem(strokeForByte(b))};
    }
    if (s.size() == 1)
        return final ? Parsed{true, 1, strokeItem(stroke(K::escape))} : Parsed{false, 0};
    const auto b1 = static_cast<std::uint8_t>(s[1]);
    // ESC and one byte that could start a sequence is Alt with that key once
    // the quiet time has passed without more.
    auto altOfSecond = [&] { return Parsed{true, 2, withAlt(strokeItem(strokeForByte(b1)))}; };
    switch (b1) {
        case '[':
            if (s.size() == 2) return final ? altOfSecond() : Parsed{false, 0};
            return csiAt(s, final, dialect);
        case 'O':
            if (s.size() == 2) return final ? altOfSecond() : Parsed{false, 0};
            return ss3At(s, final);
        case 'P':  // DCS: answers begin with a digit, > or !
        case '_':  // APC: kitty's graphics answers begin with G
            if (s.size() == 2) return final ? altOfSecond() : Parsed{false, 0};
            if (b1 == 'P'
                    ? (std::isdigit(static_cast<unsigned char>(s[2])) || s[2] == '>' || s[2] == '!')
                    : s[2] == 'G')
                return stringAt(s, final);
            return altOfSecond();
        case kEsc: {
            // ESC before a whole sequence: Alt with that key (rxvt's Alt+Up
            // is ESC ESC [ A); ESC ESC alone is Alt+Esc.
            Parsed inner = parseAt(s.substr(1), final, dialect);
            if (!inner.complete) return inner;
            inner.consumed += 1;
            inner.item = withAlt(inner.item);
            return inner;
        }
        default:
            if (b1 >= 0x80) {
                Parsed inner = utf8At(s.substr(1), final);
                if (!inner.complete) return inner;
                return Parsed{true, inner.consumed + 1};
            }
            return altOfSecond();
    }
}

}  // namespace

Dialect dialectForTerm(std::string_view term) {
    if (term.rfind("rxvt", 0) == 0) return Dialect::rxvt;
    if (term == "linux") return Dialect::linuxConsole;
    return Dialect::xterm;
}

KeyDecoder::Step KeyDecoder::decodeOne(std::string_view s, std::size_t& consumed,
                                       std::vector<TerminalInput>& out, bool final) {
    const Parsed p = parseAt(s, final, dialect_);
    if (!p.complete) return Step::incomplete;
    consumed = p.consumed;
    rest_ = static_cast<int>(p.rest);
    restIntroducer_ = p.restIntroducer;
    switch (p.item.kind) {
        case Item::Kind::none:
            break;
        case Item::Kind::stroke:
            if (auto key = pc::biosKeyFor(p.item.stroke))
                out.push_back({TerminalInput::Kind::key, *key, {}});
            break;
        case Item::Kind::press:
            out.push_back({TerminalInput::Kind::key, p.item.press, {}});
            break;
        case Item::Kind::reply:
            out.push_back({TerminalInput::Kind::reply, {}, p.item.reply});
            break;
        case Item::Kind::suspend:
            out.push_back({TerminalInput::Kind::suspend, {}, {}});
            break;
    }
    return Step::done;
}

KeyDecoder::Step KeyDecoder::skipRest(std::string_view s, std::size_t& consumed,
                                      std::vector<TerminalInput>& out) {
    consumed = 0;
    if (static_cast<Rest>(rest_) == Rest::sequence) {
        // Parameter and intermediate bytes, then the final byte; anything
        // else ends a broken sequence and counts as itself.
        while (consumed < s.size()) {
            const auto b = static_cast<unsigned char>(s[consumed]);
            if (b >= 0x20 && b <= 0x3F) {
                ++consumed;
                continue;
            }
            if (b >= 0x40 && b <= 0x7E) {
                ++consumed;
                if (!restIntroducer_.empty())
                    out.push_back({TerminalInput::Kind::reply, {}, restIntroducer_ + char(b)});
            }
            rest_ = static_cast<int>(Rest::none);
            return Step::done;
        }
        return Step::done;
    }
    // A string's rest: up to BEL or ST. An ESC at the end of what has come
    // waits for the byte that tells.
    while (consumed < s.size()) {
        const char b = s[consumed];
        if (b == '\a') {
            ++consumed;
            rest_ = static_cast<int>(Rest::none);
            return Step::done;
        }
        if (b == kEsc) {
            if (consumed + 1 >= s.size()) return Step::incomplete;
            if (s[consumed + 1] == '\\') consumed += 2;
            rest_ = static_cast<int>(Rest::none);
            return Step::done;
        }
        ++consumed;
    }
    return Step::done;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<TerminalInput>& out) {
    held_.append(bytes);
    std::size_t start = 0;
    while (start < held_.size()) {
        std::size_t consumed = 0;
        if (rest_ != static_cast<int>(Rest::none)) {
            const Step step = skipRest(std::string_view(held_).substr(start), consumed, out);
            start += consumed;
            if (step == Step::incomplete) break;
            continue;
        }
        if (decodeOne(std::string_view(held_).substr(start), consumed, out, false) ==
            Step::incomplete)
            break;
        start += consumed;
    }
    held_.erase(0, start);
}

void KeyDecoder::flush(std::vector<TerminalInput>& out) {
    if (rest_ != static_cast<int>(Rest::none)) {
        // A second quiet time: the rest is not coming. Only a string's
        // possible terminator can be held then.
        rest_ = static_cast<int>(Rest::none);
        held_.clear();
        return;
    }
    while (!held_.empty()) {
        std::size_t consumed = 0;
        decodeOne(held_, consumed, out, true);
        held_.erase(0, consumed);
    }
}

}  // namespace host::terminal
