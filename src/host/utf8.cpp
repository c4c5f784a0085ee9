/*
 * Converts between UTF-8 bytes and code points. The decoder judges one sequence at the front of
 * its input and keeps no state, so a caller walks a text by dropping the reported length after
 * each step, as utf8Characters does. Encoding works the other way and appends to the caller's
 * string.
 */
#include "host/utf8.hpp"

#include <cstdint>

namespace host {

Utf8Step decodeUtf8(std::string_view bytes) {
    using Kind = Utf8Step::Kind;
    if (bytes.empty()) return {Kind::incomplete, 0, 0};
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) return {Kind::character, 1, lead};
    // The range of the second byte is what keeps out the overlong forms, the
    // surrogates and the values past U+10FFFF, each of which starts with a
    // lead byte that longer or valid characters share.
    std::size_t length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Kind::invalid, 1, 0};  // a continuation byte, or a lead byte no character has
    }
    for (std::size_t i = 1; i < length; ++i) {
        // E2 82 alone stops here with i = 2: good so far, but one byte short.
        if (i == bytes.size()) return {Kind::incomplete, i, 0};
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // After E0 the byte 80 is below A0, so the length is 1 and 80 is not consumed.
        const bool fits = i == 1 ? b >= low && b <= high : (b & 0xC0) == 0x80;
        if (!fits) return {Kind::invalid, i, 0};
        // E2 82 AC gives 2, then 82h, then 20ACh.
        value = value << 6 | (b & 0x3F);
    }
    return {Kind::character, length, value};
}

std::vector<char32_t> utf8Characters(std::string_view text) {
    std::vector<char32_t> out;
    while (!text.empty()) {
        const Utf8Step step = decodeUtf8(text);
        // Only the end of the text can cause this; other steps have a length of at least 1, so the
        // loop ends.
        if (step.kind == Utf8Step::Kind::incomplete) break;
        if (step.kind == Utf8Step::Kind::character) out.push_back(step.character);
        text.remove_prefix(step.length);
    }
    return out;
}

// Expects a Unicode scalar value: nothing is checked here, and decodeUtf8 rejects an encoded
// surrogate.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // E9h becomes C3 A9: the top bits 3, then the low six, 29h.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace host
