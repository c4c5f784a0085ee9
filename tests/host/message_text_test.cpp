/*
 * Feeds host::shownInMessage a table of byte strings and compares each result with the text a
 * message should show: control bytes turn into \xNN with upper-case hex digits, other text passes
 * unchanged.
 */
#include "host/message_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MessageText, ControlCharactersOfEveryKindShowAsEscapes) {
    const struct {
        // The literal is split after \x9b because a hex escape takes in every hex digit that
        // follows; the explicit length 5 keeps the NUL inside the view.
        std::string_view text, shown;
    } cases[] = {
        {"plain name.png", "plain name.png"},
        {"a\nb", "a\\x0Ab"},
        {"\x1b]0;title\a", "\\x1B]0;title\\x07"},
        {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
        {"caf\xc3\xa9 \xe2\x98\xba", "caf\xc3\xa9 \xe2\x98\xba"},  // text stays text
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},                             // U+009B, the 8-bit CSI
        {"\xc2\x85|\xc2\xa0", "\\xC2\\x85|\xc2\xa0"},  // NEL escaped, NBSP kept
        {"\xc2", "\xc2"},                              // cut short: no control
        {std::string_view("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::shownInMessage(c.text), c.shown) << c.shown;
}

}  // namespace
