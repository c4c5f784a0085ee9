/*
 * Checks how one poll turns a buffered key press, or a byte of redirected input, into a string:
 * empty, one character, or a zero byte followed by the scan code. The poll helper empties the
 * buffer before pressing its keys, while m.rt.pollKey() takes up what the previous poll left
 * there.
 */
#include "runtime/keyboard/keyboard.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "pc/key_table.hpp"
#include "support/machine.hpp"

namespace {

using testing_support::AttachedPc;

std::string poll(pc::Pc& pc, std::initializer_list<pc::KeyPress> keys) {
    pc.keyboard.flush();
    for (const auto& k : keys) pc.keyboard.press(k);
    return runtime::keyboard::pollKey(pc);
}

TEST(KeyPoll, ClassifiesEachKindOfKeyPress) {
    AttachedPc m;
    struct Case {
        pc::KeyPress key;
        std::string result;
    };
    // Extended keys need the explicit length of 2, because a literal starting with a zero byte
    // would otherwise make an empty string.
    const Case cases[] = {
        {{'a', 0x1E}, "a"},
        {{27, 0x01}, "\x1b"},
        {{13, 0x1C}, "\r"},
        {{3, 0x2E}, "\x03"},
        {{0, 0x3B}, std::string("\0\x3b", 2)},
        {{0xE0, 0x48}, std::string("\0\x48", 2)},
        {{0, 0x86}, std::string("\0\x86", 2)},
        {{0, 0x1C}, ""},
        {{0, 0x4C}, ""},
        {{0, 0x8D}, ""},
        {{253, 0}, ""},
        {{0xF0, 0x03}, std::string("\0\x03", 2)},
        {{0x80, 0}, "\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key.character) << "/" << int(c.key.scan));
        EXPECT_EQ(poll(m.pc, {c.key}), c.result);
    }
    EXPECT_EQ(poll(m.pc, {}), "");
}

TEST(KeyPoll, DiscardedKeysEndThePollButCtrlBreakDoesNot) {
    AttachedPc m;
    // The discarded key uses up the whole poll, so "x" has to wait for the next one.
    EXPECT_EQ(poll(m.pc, {{253, 0}, {'x', 0x2D}}), "");
    EXPECT_EQ(m.rt.pollKey(), "x");
    EXPECT_EQ(poll(m.pc, {{0, 0x1C}, {'y', 0x15}}), "");
    EXPECT_EQ(m.rt.pollKey(), "y");
    // The Ctrl+Break entry is passed over within the same poll, which goes on to "x".
    EXPECT_EQ(poll(m.pc, {pc::kCtrlBreakEntry, {'x', 0x2D}}), "x");
}

TEST(KeyPoll, WithoutTheEnhancedServicesE0IsACharacter) {
    AttachedPc m;
    m.pc.keyboard.enhanced = false;
    EXPECT_EQ(poll(m.pc, {{0xE0, 0x48}}), "\xe0");
}

TEST(KeyPoll, RedirectedInputGivesEveryByte) {
    AttachedPc m;
    m.pc.dos.stdinIsConsole = false;
    // The literal is split so that the 'a' is not read as a third hex digit of \xfd.
    std::string input(
        "\0\xfd"
        "a",
        3);
    m.pc.dos.readStdin = [&]() -> std::optional<unsigned char> {
        if (input.empty()) return std::nullopt;
        const unsigned char c = static_cast<unsigned char>(input.front());
        input.erase(0, 1);
        return c;
    };
    // A zero byte comes back alone, not as the start of an extended key, and 253 is kept here
    // although the keyboard path discards it.
    EXPECT_EQ(m.rt.pollKey(), std::string(1, '\0'));
    EXPECT_EQ(m.rt.pollKey(), "\xfd");
    EXPECT_EQ(m.rt.pollKey(), "a");
}

}  // namespace
