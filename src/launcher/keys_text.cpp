/*
 * Turns the --keys text into key presses in one pass from left to right. parseKeysText takes a
 * {Name} or a backslash escape as a unit and looks other bytes up one at a time through
 * keyForCharacter. The first mistake ends the pass with a message, and the presses gathered so far
 * are dropped.
 */
#include "launcher/keys_text.hpp"

#include <string>

#include "pc/key_table.hpp"

namespace launcher {
namespace {

using host::failure;

// A stroke counts only if the BIOS lookup turns it back into the same character; otherwise the
// press carries the character with 0 as its second value.
pc::KeyPress keyForCharacter(std::uint8_t c) {
    if (auto stroke = pc::keyStrokeForCharacter(c))
        if (auto key = pc::biosKeyFor(*stroke); key && key->character == c) return *key;
    return pc::KeyPress{c, 0};  // typed through Alt and the keypad
}

// Returns -1 for a character that is no hexadecimal digit, which callers must test before doing
// arithmetic with it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

host::Result<std::vector<pc::KeyPress>> parseKeysText(std::string_view text) {
    std::vector<pc::KeyPress> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const std::size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos) return failure("unclosed '{' in --keys");
            // "{}}" names the closing brace key.
            std::size_t end = close;
            // For "{}}" at i = 0, close is 1 and text[2] is another '}', so end becomes 2 and the
            // name is "}". A plain "{}" keeps the empty name.
            if (close == i + 1 && i + 2 < text.size() && text[i + 2] == '}') end = i + 2;
            const std::string_view name = text.substr(i + 1, end - i - 1);
            const auto key = pc::biosKeyForName(name);
            if (!key) return failure("unknown key name {" + shownInMessage(name) + "} in --keys");
            keys.push_back(*key);
            i = end;
        } else if (c == '\\') {
            if (i + 1 >= text.size()) return failure("'\\' at the end of --keys");
            // Steps onto the escape letter; the loop's own ++i then moves past it.
            const char e = text[++i];
            switch (e) {
                case 'r':
                    keys.push_back(keyForCharacter('\r'));
                    break;
                case 'e':
                    keys.push_back(keyForCharacter(27));
                    break;
                case 't':
                    keys.push_back(keyForCharacter('\t'));
                    break;
                case 'b':
                    keys.push_back(keyForCharacter('\b'));
                    break;
                case '\\':
                    keys.push_back(keyForCharacter('\\'));
                    break;
                case '{':
                    keys.push_back(keyForCharacter('{'));
                    break;
                case 'x': {
                    // A digit missing at the end of the text gives -1 like a wrong one, so both
                    // reach the same message. "\x41" gives 4 and 1, hence 4 * 16 + 1 = 65.
                    const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
                    const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
                    if (hi < 0 || lo < 0)
                        return failure("'\\x' needs two hexadecimal digits in --keys");
                    keys.push_back(keyForCharacter(static_cast<std::uint8_t>(hi * 16 + lo)));
                    i += 2;
                    break;
                }
                default:
                    return failure("unknown escape '\\" + shownInMessage(std::string_view(&e, 1)) +
                                   "' in --keys");
            }
        } else {
            keys.push_back(keyForCharacter(static_cast<std::uint8_t>(c)));
        }
    }
    return keys;
}

}  // namespace launcher
