#include "host/utf8.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.hpp"
#include "host/window/sdl_keys.hpp"

namespace {

using host::decodeUtf8;
using Kind = host::Utf8Step::Kind;

TEST(Utf8, EveryScalarValueComesBackAndEveryCutOffStartIsIncomplete) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string bytes;
        host::appendUtf8(bytes, c);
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
    EXPECT_EQ(host::utf8Characters("a\xC0\xA1"
                                   "b\xE2\x96"
                                   "c\xC3\xA9\xE2\x82"),
              (std::vector<char32_t>{U'a', U'b', U'c', U'\u00E9'}));
}

// The characters the window types for a text event of these bytes.
std::vector<std::uint8_t> typedInTheWindow(const std::string& bytes) {
    host::window::KeyTranslator translator;
    pc::KeyboardBios keyboard;
    host::window::KeyTranslator::Actions actions;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strncpy(text.text.text, bytes.c_str(), sizeof text.text.text - 1);
    translator.feed(text, keyboard, actions);
    translator.endOfBatch(keyboard);
    std::vector<std::uint8_t> characters;
    for (const pc::KeyPress& key : keyboard.buffer) characters.push_back(key.character);
    return characters;
}

// The characters the terminal types when it reads these bytes.
std::vector<std::uint8_t> typedInTheTerminal(const std::string& bytes) {
    host::terminal::KeyDecoder decoder;
    std::vector<host::terminal::TerminalInput> out;
    decoder.feed(bytes, out);
    decoder.flush(out);
    std::vector<std::uint8_t> characters;
    for (const auto& input : out)
        if (input.kind == host::terminal::TerminalInput::Kind::key)
            characters.push_back(input.key.character);
    return characters;
}

TEST(Utf8, BothHostsTypeTheSameCharactersFromTheSameBytes) {
    const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
        {"a\xC3\xA9\xE2\x96\x91", {'a', 0x82, 0xB0}},  // a e-acute light-shade
        {"\xC0\xA1"
         "b",
         {'b'}},  // no '!' from an overlong form
        {"\xE0\x81\x81"
         "b",
         {'b'}},  // nor an 'A'
        {"\xED\xA0\x80"
         "b",
         {'b'}},
        {"\xF4\x90\x80\x80"
         "b",
         {'b'}},
        {"\xE2\x96"
         "b",
         {'b'}},
        {"b\xE2\x82\xAC", {'b'}},  // the euro sign is not in the character set
    };
    for (const auto& [bytes, characters] : cases) {
        EXPECT_EQ(typedInTheWindow(bytes), characters) << testing::PrintToString(bytes);
        EXPECT_EQ(typedInTheTerminal(bytes), characters) << testing::PrintToString(bytes);
    }
}

}  // namespace
