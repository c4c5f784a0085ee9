// The window and the terminal type the same characters for the same UTF-8
// bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/key_decoder.hpp"
#include "host/window/sdl_keys.hpp"

namespace {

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
