#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine.hpp"
#include "support/program_run.hpp"

namespace {

using testing_support::runWithKeys;
using testing_support::screenRow;

const std::string kPrompt = "Number of stars (0 to end, 1760 = max):";
const std::string kFunctionKeyRow =
    "1       2       3       4       5       6       7       8       9       10";

std::vector<std::string> rows(const pc::Vga& vga, int first, int count) {
    std::vector<std::string> text;
    for (int row = first; row < first + count; ++row) text.push_back(screenRow(vga, row));
    return text;
}

using Rows = std::vector<std::string>;

TEST(ConsoleScreen, AnswersToTheTypedLine) {
    struct Case {
        const char* keys;
        Rows shown;  // from the top, up to the prompt that waits for more
    };
    const Case cases[] = {
        {"abc\r", {kPrompt + "abc", "", "Redo from start", kPrompt}},
        {"99999\r", {kPrompt + "99999", "", "Overflow", "Redo from start", kPrompt}},
        {"5.5%\r", {kPrompt + "5.5%", "", "Type mismatch", "Redo from start", kPrompt}},
        {"1761\r", {kPrompt + "1761", "Too many!", kPrompt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto run = runWithKeys(c.keys);
        ASSERT_TRUE(run->whenKeysRanOut);
        const pc::Vga& screen = *run->whenKeysRanOut;
        const int count = static_cast<int>(c.shown.size());
        EXPECT_EQ(rows(screen, 0, count + 1), [&] {
            Rows expected = c.shown;
            expected.push_back("");
            return expected;
        }());
        // The editor waits right behind the prompt, its cursor showing.
        EXPECT_EQ(screen.cursorRow, count - 1);
        EXPECT_EQ(screen.cursorColumn, 39);
        EXPECT_TRUE(screen.cursorVisible);
        EXPECT_EQ(run->status, 62);
    }
}

TEST(ConsoleScreen, LongLineWrapsAndScrollsAboveTheFunctionKeyRow) {
    std::string keys = "{Ctrl+T}";
    for (int i = 0; i < 8; ++i) keys += "x\r";  // down to the bottom of the text area
    keys += std::string(100, '7');
    auto run = runWithKeys(keys);
    ASSERT_TRUE(run->whenKeysRanOut);
    const pc::Vga& screen = *run->whenKeysRanOut;
    EXPECT_EQ(rows(screen, 19, 6),
              (Rows{kPrompt + "x", "", "Redo from start", kPrompt + std::string(41, '7'),
                    std::string(59, '7'), kFunctionKeyRow}));
    EXPECT_EQ(screen.cursorRow, 23);
    EXPECT_EQ(screen.cursorColumn, 59);
}

TEST(ConsoleScreen, FunctionKeyRow) {
    struct Case {
        const char* keys;
        std::string bottomRow;
    };
    const Case cases[] = {
        {"{Ctrl+T}", kFunctionKeyRow},
        {"{Ctrl+T}abc\r", kFunctionKeyRow},  // kept from one line to the next
        {"{Ctrl+T}{Ctrl+T}", ""},
    };
    for (const Case& c : cases) {
        auto run = runWithKeys(c.keys);
        ASSERT_TRUE(run->whenKeysRanOut);
        EXPECT_EQ(screenRow(*run->whenKeysRanOut, 24), c.bottomRow) << c.keys;
        EXPECT_EQ(run->whenKeysRanOut->cursorColumn, 39) << c.keys;
    }
    // The end of the run takes the row away; the text stays.
    auto run = runWithKeys("{Ctrl+T}0\r");
    EXPECT_EQ(screenRow(run->pc.vga, 24), "");
    EXPECT_EQ(screenRow(run->pc.vga, 0), kPrompt + "0");
}

TEST(ConsoleScreen, BreakAtThePrompt) {
    for (const char* keys :
         {"12{Ctrl+C}", "12{Ctrl+Break}", "12{Home}{Ctrl+C}", "12{Ctrl+C}34\r"}) {
        SCOPED_TRACE(keys);
        auto run = runWithKeys(keys);
        EXPECT_EQ(rows(run->pc.vga, 0, 3),
                  (Rows{kPrompt + "12*Break*", "Hit any key to return to system", ""}));
        EXPECT_EQ(run->status, 0);
        EXPECT_EQ(run->frames, 0);
    }
}

TEST(ConsoleScreen, BreakOnTheLastRowOfTheTextAreaWritesOverThePromptWithoutScrolling) {
    // With the function-key row off (as it starts) and on.
    for (const std::string& bottomRow : {std::string(), kFunctionKeyRow}) {
        std::string keys = bottomRow.empty() ? "" : "{Ctrl+T}";
        for (int i = 0; i < 7; ++i) keys += "abc\r";
        keys += "1761\r12{Ctrl+C}";  // the prompt now stands on row 24
        SCOPED_TRACE(keys);
        auto run = runWithKeys(keys);
        // The key prompt's new line stays on the last row of the text area,
        // so it is written from column 1 over the prompt; nothing moves, and
        // the row below keeps what it showed.
        ASSERT_TRUE(run->whenKeysRanOut);
        const Rows waiting = rows(*run->whenKeysRanOut, 0, 25);
        EXPECT_EQ(waiting[0], kPrompt + "abc");
        EXPECT_EQ(Rows(waiting.begin() + 20, waiting.end()),
                  (Rows{"Redo from start", kPrompt + "1761", "Too many!",
                        "Hit any key to return to system = max):12*Break*", bottomRow}));
        EXPECT_EQ(rows(run->pc.vga, 0, 24), Rows(waiting.begin(), waiting.end() - 1));
        EXPECT_EQ(run->status, 0);
    }
}

TEST(ConsoleScreen, DeletingAtARowBoundaryLeavesTheCursorOnTheNextRow) {
    // 41 characters fill the prompt's row; the edit position is the first
    // cell of the next row, and Enter moves one row further down.
    for (const char* del : {"{Ctrl+End}", "{Del}"}) {
        SCOPED_TRACE(del);
        std::string keys(100, 'a');
        keys += "{Home}";
        for (int i = 0; i < 41; ++i) keys += "{Right}";
        keys += del;
        keys += "\r";
        auto run = runWithKeys(keys);
        ASSERT_TRUE(run->whenKeysRanOut);
        const pc::Vga& screen = *run->whenKeysRanOut;
        const std::string rest = std::string(del) == "{Del}" ? std::string(58, 'a') : "";
        EXPECT_EQ(rows(screen, 0, 5),
                  (Rows{kPrompt + std::string(41, 'a'), rest, "", "Redo from start", kPrompt}));
    }
}

TEST(ConsoleScreen, EndOfTypedKeysIsTheEndOfInput) {
    auto run = runWithKeys("12");
    const Rows shown = rows(run->pc.vga, 0, 4);
    EXPECT_EQ(shown[0], kPrompt + "12");
    EXPECT_TRUE(testing_support::isErrorReport(shown[1], "Input past end of file")) << shown[1];
    EXPECT_EQ(shown[2], "");
    EXPECT_EQ(shown[3], "Hit any key to return to system");
    EXPECT_EQ(run->status, 62);
}

TEST(ConsoleScreen, KeyboardLineEchoedOnTheScreenWhenOutputIsElsewhere) {
    auto run = runWithKeys("abc\r0\r", std::nullopt, false);
    EXPECT_EQ(run->pc.dos.stdoutBytes, kPrompt + "\r\n\r\nRedo from start\r\n" + kPrompt + "\r\n");
    EXPECT_EQ(rows(run->pc.vga, 0, 3), (Rows{"abc", "0", ""}));
}

}  // namespace
