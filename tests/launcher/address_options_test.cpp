/*
 * Checks the translation of name=value pairs from the page's address into the launcher's command
 * line words. Each table row goes through addressArguments, which gives either the words in the
 * order of the pairs or one error message, compared in full.
 */
#include "launcher/address_options.hpp"

#include <gtest/gtest.h>

namespace {

using launcher::addressArguments;
using Words = std::vector<std::string>;

TEST(AddressOptions, BecomeTheLaunchersArguments) {
    // The backslash in keys stays as typed, for the launcher to read later. An empty screenshot
    // gets a fixed file name, and mute=0 leaves no word at all.
    const std::pair<Words, Words> cases[] = {
        {{"keys=100\\r", "frames=50", "fps=max"}, {"--keys=100\\r", "--frames=50", "--fps=max"}},
        {{"screenshot="}, {"--screenshot=starfield.png"}},
        {{"mute="}, {"--mute"}},
        {{"mute=1"}, {"--mute"}},
        {{"mute=0"}, {}},
        {{}, {}},
    };
    for (const auto& [pairs, expected] : cases) {
        const auto args = addressArguments(pairs);
        ASSERT_TRUE(args.ok()) << args.error();
        EXPECT_EQ(*args, expected);
    }
}

TEST(AddressOptions, WrongOnesAreUsageErrors) {
    // A repeated option is refused even if its second value, as in mute=0, would have added
    // nothing.
    const std::pair<Words, std::string> cases[] = {
        {{"frame=50"}, "unknown option '--frame'"},
        {{"display=window"}, "option --display does not apply to the page"},
        {{"help="}, "option --help does not apply to the page"},
        {{"keys=1", "keys=2"}, "option --keys given twice"},
        {{"mute=", "mute=0"}, "option --mute given twice"},
        {{"mute=yes"}, "invalid value 'yes' for --mute (expected 1 or 0)"},
        {{"screenshot=a.png"}, "option --screenshot takes no value on the page"},
    };
    for (const auto& [pairs, message] : cases) {
        const auto args = addressArguments(pairs);
        ASSERT_FALSE(args.ok()) << pairs.front();
        EXPECT_EQ(args.error(), message);
    }
}

}  // namespace
