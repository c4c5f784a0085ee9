/*
 * Checks how the command line and the text of --keys are parsed. parseOptions gives either
 * filled-in options or a message, and parseKeysText turns escapes and names in braces into the
 * character and scan code pairs of the PC keyboard. The tests look at ok() before they touch the
 * value or the error.
 */
#include "launcher/options.hpp"

#include <gtest/gtest.h>

#include "launcher/keys_text.hpp"
#include "pc/key_table.hpp"

namespace {

using launcher::parseOptions;

TEST(Options, GoodCommandLines) {
    auto parsed =
        parseOptions({"--display=none", "--keys=12\\r{F1}", "--frames=50", "--fps=max",
                      "--screenshot=a.png", "--aspect=square", "--scale", "3", "--look=crt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const launcher::Options& o = *parsed;
    EXPECT_EQ(o.display, launcher::DisplayChoice::none);
    EXPECT_TRUE(o.keysGiven);
    // "1", "2", the escape for Enter and {F1} are one key each.
    EXPECT_EQ(o.keys.size(), 4u);
    EXPECT_EQ(o.frames, 50);
    EXPECT_EQ(o.rate.choice, launcher::FrameRate::Choice::unpaced);
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_EQ(o.aspect, host::window::Aspect::square);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.look, host::Look::crt);
    EXPECT_EQ(o.rate.follow(), host::FollowRefresh::no);
    // Without --fps the display's refresh sets the pace where it can.
    EXPECT_EQ(parseOptions({})->rate.follow(), host::FollowRefresh::whereKnown);
    EXPECT_EQ(parseOptions({"--fps=70"})->rate.follow(), host::FollowRefresh::no);
    EXPECT_EQ(parseOptions({})->look, host::Look::sharp);
}

TEST(Options, BadOptionsNameWhatIsWrong) {
    // Each row pairs arguments with a text the message must contain. An option that follows
    // --screenshot is not taken as its value, and 2147483648 is one more than a 32-bit int holds.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "--bogus"},       {{"--display=tv"}, "--display"},
        {{"--fps=0"}, "--fps"},         {{"--fps=fast"}, "--fps"},
        {{"--frames=-3"}, "--frames"},  {{"--frames=1x"}, "--frames"},
        {{"--keys={Nope}"}, "{Nope}"},  {{"--keys=\\q"}, "\\q"},
        {{"--keys=\\x4"}, "\\x"},       {{"--help=yes"}, "--help"},
        {{"--scale=0"}, "--scale"},     {{"stray"}, "stray"},
        {{"--frames"}, "--frames"},     {{"--terminal-graphics=sixel"}, "--terminal-graphics"},
        {{"--look=soft"}, "--look"},    {{"--screenshot", "--display=none"}, "--screenshot"},
        {{"--keys={F\n}"}, "{F\\x0A}"}, {{"stray\x1b[2J"}, "stray\\x1B[2J"},
        {{"--keys={F1x}"}, "{F1x}"},    {{"--keys={F2147483648}"}, "{F2147483648}"},
    };
    for (const auto& [args, mention] : cases) {
        auto parsed = parseOptions(args);
        ASSERT_FALSE(parsed.ok()) << args[0];
        const std::string& message = parsed.error();
        EXPECT_NE(message.find(mention), std::string::npos) << message;
        // Control characters from the user are shown as escapes, a newline as \x0A, so the message
        // stays on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(KeysText, EscapesAndNames) {
    auto parsed = launcher::parseKeysText(
        "a\\r\\e\\t\\b\\\\\\{\\x41{Ctrl+Left}{Ctrl+C}{Ctrl+Break}{Ins}{F12}{Alt+X}");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // \x41 gives the same pair as typing A. Ctrl+C keeps its character 3, whereas Ctrl+Break is
    // stored as two zeros.
    const std::vector<pc::KeyPress> expected = {
        {'a', 0x1E}, {13, 0x1C},   {27, 0x01}, {9, 0x0F}, {8, 0x0E},    {'\\', 0x2B}, {'{', 0x1A},
        {'A', 0x1E}, {0xE0, 0x73}, {3, 0x2E},  {0, 0},    {0xE0, 0x52}, {0, 0x86},    {0, 0x2D},
    };
    EXPECT_EQ(*parsed, expected);
}

}  // namespace
