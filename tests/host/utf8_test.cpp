/*
 * Checks the UTF-8 codec in both directions. The first test writes each scalar value with
 * appendUtf8 and needs decodeUtf8 to read it back whole, then to call every shorter prefix
 * incomplete rather than wrong. The second feeds hand-picked bad sequences, checks how many bytes
 * to skip for each, and ends with a string that mixes good and bad ones.
 */
#include "host/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::decodeUtf8;
using Kind = host::Utf8Step::Kind;

TEST(Utf8, EveryScalarValueComesBackAndEveryCutOffStartIsIncomplete) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string bytes;
        host::appendUtf8(bytes, c);
        // The extra x shows that decoding stops where the character ends: U+00E9 must report
        // length 2 although three bytes are there.
        const host::Utf8Step whole = decodeUtf8(bytes + "x");
        ASSERT_EQ(whole.kind, Kind::character) << std::hex << std::uint32_t{c};
        ASSERT_EQ(whole.character, c);
        ASSERT_EQ(whole.length, bytes.size()) << std::hex << std::uint32_t{c};
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
            ASSERT_EQ(decodeUtf8(std::string_view(bytes).substr(0, cut)).kind, Kind::incomplete)
                << std::hex << std::uint32_t{c} << " cut to " << cut;
    }
}

TEST(Utf8, OnlyTheShortestFormOfAScalarValueIsACharacter) {
    struct Case {
        const char* bytes;
        std::size_t skipped;  // up to the byte that broke it
    };
    // Some literals are split because a hex escape takes in every hex digit that follows, so a
    // letter A right after \xC3 would become part of the escape.
    const Case cases[] = {
        {"\x80", 1},      // a continuation byte alone
        {"\xBF\xBF", 1},  //
        {"\xC0\xA1", 1},
        {"\xC1\xBF", 1},  // overlong forms of ASCII
        {"\xE0\x81\x81", 1},
        {"\xE0\x9F\xBF", 1},  // overlong three-byte forms
        {"\xF0\x80\x80\x80", 1},
        {"\xF0\x8F\xBF\xBF", 1},  // overlong four-byte forms
        {"\xED\xA0\x80", 1},
        {"\xED\xBF\xBF", 1},      // surrogates
        {"\xF4\x90\x80\x80", 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 1},
        {"\xF8\x88\x80\x80\x80", 1},
        {"\xFF", 1},
        {"\xC3"
         "A",
         1},  // a character broken off by the next
        {"\xE2\x96"
         "A",
         2},
        {"\xF0\x9F\x98"
         "A",
         3},
        {"\xE2\xC3\xA9", 1},  // by the start of another
    };
    for (const Case& c : cases) {
        const host::Utf8Step step = decodeUtf8(c.bytes);
        EXPECT_EQ(step.kind, Kind::invalid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(step.length, c.skipped) << testing::PrintToString(c.bytes);
    }
    // The last two bytes start a character that the text never finishes, and they add nothing to
    // the result.
    EXPECT_EQ(host::utf8Characters("a\xC0\xA1"
                                   "b\xE2\x96"
                                   "c\xC3\xA9\xE2\x82"),
              (std::vector<char32_t>{U'a', U'b', U'c', U'\u00E9'}));
}

}  // namespace
