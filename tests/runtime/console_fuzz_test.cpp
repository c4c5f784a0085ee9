#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/console/console.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/console/number_syntax.hpp"
#include "runtime/errors.hpp"
#include "support/machine.hpp"
#include "support/number_properties.hpp"

namespace {

// Converts as the prompt does. False when the conversion fails in a way the
// prompt could not answer (another error number, an escaping exception).
bool convertsToNumberOrRejection(const std::string& line) {
    std::optional<numeric::Integer> value;
    try {
        value = runtime::console::convertNumber(line, false);
    } catch (const runtime::RuntimeError& error) {
        return error.number == runtime::kOverflow || error.number == runtime::kTypeMismatch;
    }
    // A plain decimal integer must read as its value.
    if (const auto expected = testing_support::plainIntegerValue(line))
        if (*expected < -32768 || *expected > 32767 || !value || *value != *expected) return false;
    return true;
}

class RandomLines {
  public:
    std::string next() {
        const int length = pick(4) == 0 ? 240 + pick(60) : pick(40);
        const int style = pick(3);
        const int pointAt = style == 0 && pick(2) ? pick(length + 1) : -1;
        std::string line;
        for (int i = 0; i < length; ++i) {
            if (i == pointAt)
                line += '.';
            else if (style == 0)
                line += static_cast<char>('0' + pick(10));  // a long digit run
            else if (style == 1)
                line += kNumberish[static_cast<std::size_t>(pick(sizeof kNumberish - 1))];
            else
                line += static_cast<char>(pick(256));  // control bytes and all
        }
        return line;
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  private:
    static constexpr char kNumberish[] = "0123456789+-.eEdD&hHoO%!#, \tFf";
    std::mt19937 random_{20240611};
};

TEST(ConsoleFuzz, RandomLinesEndInANumberOrARejection) {
    testing_support::AttachedPc m;
    m.rt.console().reset();
    RandomLines lines;
    const pc::KeyPress editingKeys[] = {{0xE0, 0x4B}, {0xE0, 0x4D}, {0xE0, 0x47}, {0xE0, 0x4F},
                                        {0xE0, 0x53}, {0xE0, 0x52}, {0xE0, 0x73}, {0xE0, 0x74},
                                        {0xE0, 0x75}, {0xE0, 0x48}, {0, 0x3B}};
    for (int n = 0; n < 3000; ++n) {
        const std::string line = lines.next();
        ASSERT_TRUE(convertsToNumberOrRejection(line)) << testing::PrintToString(line);

        // The same bytes typed at the keyboard, with editing keys among
        // them; only the keys that end the line or the program are left out.
        for (const char c : line) {
            const auto code = static_cast<std::uint8_t>(c);
            if (code == 0 || code == 3 || code == '\r') continue;
            if (lines.pick(8) == 0)
                m.pc.keyboard.press(editingKeys[lines.pick(std::size(editingKeys))]);
            m.pc.keyboard.press({code, 0});
        }
        m.pc.keyboard.press({'\r', 0x1C});
        const std::string typed = m.rt.lineEditor().readLine();
        ASSERT_LE(typed.size(), 255u);
        ASSERT_TRUE(convertsToNumberOrRejection(typed)) << testing::PrintToString(typed);
        ASSERT_TRUE(m.pc.keyboard.buffer.empty());
        m.rt.console().screenNewline();
    }
    EXPECT_EQ(m.pc.vga.text.size(), 80u * 25u);
}

}  // namespace
