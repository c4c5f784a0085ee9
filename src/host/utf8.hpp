#pragma once
// UTF-8 decoding and encoding, for the terminal's input and every screen's text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the bytes at the start of a UTF-8 text hold.
struct Utf8Step {
    enum class Kind {
        character,   // a whole character, `length` bytes long
        invalid,     // no character: skip `length` bytes and look again
        incomplete,  // the true beginning of a character, cut off by the end of the bytes
    };
    Kind kind = Kind::incomplete;
    std::size_t length = 0;
    char32_t character = 0;
};

// The one reading of UTF-8 in the hosts: only the shortest form of a
// Unicode scalar value is a character, so overlong forms (which could smuggle
// a control code past a check), surrogates and values above U+10FFFF are
// invalid. An invalid sequence is skipped as far as its longest start that
// could have been a character, so the byte that broke it is read afresh.
Utf8Step decodeUtf8(std::string_view bytes);

// The characters of a whole text; what is not UTF-8, or is cut off at the
// end, is left out.
std::vector<char32_t> utf8Characters(std::string_view text);

void appendUtf8(std::string& out, char32_t c);

}  // namespace host
