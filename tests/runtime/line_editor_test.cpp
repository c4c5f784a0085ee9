#include "runtime/console/line_editor.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/video_bios.hpp"
#include "runtime/console/console.hpp"
#include "support/machine.hpp"

namespace {

using testing_support::screenRow;

// The editor on a fresh console at row 1, column 1; the screen is the console.
struct Editor {
    testing_support::AttachedPc m;
    runtime::console::Console& console = m.rt.console();
    runtime::console::LineEditor& lineEditor = m.rt.lineEditor();
    Editor() { console.reset(); }
    std::string read(std::string_view keys) {
        testing_support::typeKeys(m.pc, keys);
        return lineEditor.readLine();
    }
};

std::vector<pc::KeyPress> keysOf(std::string_view text) {
    pc::Pc scratch;
    testing_support::typeKeys(scratch, text);
    return {scratch.keyboard.buffer.begin(), scratch.keyboard.buffer.end()};
}

// Hands out one key each time the editor waits, noting what the hardware
// cursor looked like while it waited.
class KeyFeeder : public pc::Host {
  public:
    struct Seen {
        bool visible;
        pc::CursorShape shape;
        int column;
    };
    explicit KeyFeeder(std::string_view keys) {
        for (const pc::KeyPress& key : keysOf(keys)) keys_.push_back(key);
    }
    void frameDone(pc::Pc&) override {}
    void pump(pc::Pc&) override {}
    bool waitForKey(pc::Pc& pc) override {
        seen.push_back({pc.vga.cursorVisible, pc.vga.cursorShape, pc.vga.cursorColumn});
        if (keys_.empty()) return false;
        pc.keyboard.press(keys_.front());
        keys_.pop_front();
        return true;
    }
    std::vector<Seen> seen;

  private:
    std::deque<pc::KeyPress> keys_;
};

TEST(LineEditor, EveryKey) {
    const std::string full(255, '1');
    struct Case {
        std::string keys;
        std::string line;
        unsigned bells = 0;
    };
    const Case cases[] = {
        {"123\r", "123"},
        {"123{Home}\r", "123"},  // the whole line, wherever the edit position is
        // Overwrite by default; insert after Ins or Ctrl+R.
        {"123{Home}x\r", "x23"},
        {"123{Home}{Ins}x\r", "x123"},
        {"123{Home}\x12x\r", "x123"},
        {"123{Home}{Ins}{Ins}x\r", "x23"},
        // Deleting.
        {"12\b\r", "1"},
        {"123{Home}\b\r", "23"},
        {"\b\r", ""},
        {"123{Home}{Del}\r", "23"},
        {"123{Del}\r", "123"},
        {"12345{Home}{Right}{Ctrl+End}\r", "1"},
        {"12345{Home}{Right}\x05\r", "1"},
        {"1234\x1b\r", ""},
        {"1234\x15\r", ""},
        {"1234\x1b"
         "5\r",
         "5"},
        // Moving.
        {"123{Left}{Left}x\r", "1x3"},
        {"123{Ctrl+]}x\r", "12x"},
        {"{Left}x\r", "x"},
        {"123{Home}{Right}x\r", "1x3"},
        {"123{Home}{Ctrl+\\}x\r", "1x3"},
        {"12{Right}3\r", "12 3"},
        {"123{Home}{End}x\r", "123x"},
        {"123{Home}\x0ex\r", "123x"},
        {"123{Left}{Left}\x0bx\r", "x23"},
        {"abc def{Ctrl+Left}x\r", "abc xef"},
        {"abc def{Ctrl+Left}{Ctrl+Left}x\r", "xbc def"},
        {"abc def{Left}\x02x\r", "abc xef"},
        {"ab, cd{Home}{Ctrl+Right}x\r", "ab, xd"},
        {"ab, cd{Home}\x06\x06x\r", "ab, cdx"},
        // Tab: blanks up to the next multiple of 8.
        {"123\tx\r", "123     x"},
        {"12345678\tx\r", "12345678        x"},
        {"\tx\r", "        x"},
        // Ignored, beeping, and stored control codes.
        {"1\n2\r", "12"},
        {"1{F1}{F12}{Ctrl+PgUp}{Kp5}{Alt+Enter}\xfd"
         "2\r",
         "12"},
        {"1{Up}{Down}{Ctrl+Home}{Ctrl+PgDn}\x0c\x07{Ctrl+^}{Ctrl+_}2\r", "12", 8},
        {"1{PgUp}{PgDn}{Shift+Tab}{Ctrl+2}{Alt+X}{Alt+1}{Alt+-}{Alt+=}2\r", "12", 8},
        {"{Shift+F1}{Ctrl+F10}{Alt+F1}{Shift+F11}{Ctrl+F12}{Alt+F12}\r", "", 6},
        {"\x01\x7f\x1a\r", "\x01\x7f\x1a"},
        {"\xe0\r", ""},  // E0h marks an extended key
        // The 255-character limit: lengthening beeps, overwriting does not.
        {full + "2\r", full, 1},
        {full + "{Right}\r", full, 1},
        {full + "{Home}2\r", "2" + full.substr(1)},
        {full + "{Home}{Ins}2\r", full, 1},
        {full.substr(0, 253) + "\t\r", full.substr(0, 253) + "  ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size() > 250 ? "..." + c.keys.substr(250) : c.keys);
        Editor editor;
        EXPECT_EQ(editor.read(c.keys), c.line);
        EXPECT_EQ(editor.m.pc.vga.bells, c.bells);
        if (c.line.size() < 80) {
            // What is shown is the line, with leftovers of a longer one blanked.
            std::string shown = c.line;
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(screenRow(editor.m.pc.vga, 0), shown);
        }
        EXPECT_TRUE(editor.m.pc.keyboard.buffer.empty());
    }
}

TEST(LineEditor, InsertModeKeptOrDropped) {
    struct Case {
        const char* key;
        bool kept;
    };
    const Case cases[] = {
        {"\b", true},           {"{Del}", true},         {"\t", true},          {"\x14", true},
        {"{F1}", true},         {"{Up}", true},          {"{PgUp}", true},      {"x", true},
        {"{Left}", false},      {"{Right}", false},      {"{Home}", false},     {"{End}", false},
        {"{Ctrl+Left}", false}, {"{Ctrl+Right}", false}, {"{Ctrl+End}", false}, {"\x1b", false},
        {"\n", false},          {"{Ins}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Editor editor;
        KeyFeeder feeder("\r");
        editor.m.pc.attach(feeder);
        editor.read(std::string("abc{Left}{Ins}") + c.key);
        ASSERT_EQ(feeder.seen.size(), 1u);
        EXPECT_EQ(feeder.seen[0].shape,
                  c.kept ? pc::CursorShape::lowerHalf : pc::CursorShape::underline);
    }
}

TEST(LineEditor, CursorShownOnlyWhileWaiting) {
    Editor editor;
    KeyFeeder feeder("1{Ins}2\r");
    editor.m.pc.attach(feeder);
    EXPECT_EQ(editor.lineEditor.readLine(), "12");
    ASSERT_EQ(feeder.seen.size(), 4u);
    const pc::CursorShape shapes[] = {pc::CursorShape::underline, pc::CursorShape::underline,
                                      pc::CursorShape::lowerHalf, pc::CursorShape::lowerHalf};
    const int columns[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(feeder.seen[i].visible) << i;
        EXPECT_EQ(feeder.seen[i].shape, shapes[i]) << i;
        EXPECT_EQ(feeder.seen[i].column, columns[i]) << i;
    }
    EXPECT_FALSE(editor.m.pc.vga.cursorVisible);
}

TEST(LineEditor, LineAcrossRows) {
    Editor editor;
    // From column 75 the sixth character takes the last column. Moving left
    // from column 1 of the next row goes back to it.
    editor.console.setCursor({1, 75});
    EXPECT_EQ(editor.read("0123456789{Left}{Left}{Left}{Left}{Left}\r"), "0123456789");
    EXPECT_EQ(screenRow(editor.m.pc.vga, 0), std::string(74, ' ') + "012345");
    EXPECT_EQ(screenRow(editor.m.pc.vga, 1), "6789");
    EXPECT_EQ(editor.console.cursor().row, 1);
    EXPECT_EQ(editor.console.cursor().column, 80);

    // A line ending in the last column leaves the wrap pending.
    editor.console.setCursor({3, 71});
    editor.read("0123456789\r");
    EXPECT_EQ(editor.console.cursor().row, 3);
    EXPECT_EQ(editor.console.cursor().column, 81);
    EXPECT_EQ(editor.m.pc.vga.cursorColumn, 79);
    EXPECT_EQ(screenRow(editor.m.pc.vga, 3), "");
}

TEST(LineEditor, RedirectedInput) {
    testing_support::AttachedPc m;
    m.rt.console().reset();
    std::string input;
    m.pc.dos.stdinIsConsole = false;
    m.pc.dos.readStdin = [&]() -> std::optional<unsigned char> {
        if (input.empty()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(input.front());
        input.erase(0, 1);
        return byte;
    };
    // A carriage return, a line feed, or both end a line; a line feed on its
    // own line is an empty line.
    input =
        "12\r\n34\n\n5\r6\x08"
        "7\r";
    for (const char* line : {"12", "34", "", "5", "7"})
        EXPECT_EQ(m.rt.lineEditor().readLine(), line);
    EXPECT_EQ(screenRow(m.pc.vga, 0), "123457");  // echoed on the display

    m.pc.dos.stdoutIsConsole = false;
    pc::biosClearRows(m.pc.vga, 0, 24);
    input = "99\r";
    EXPECT_EQ(m.rt.lineEditor().readLine(), "99");
    EXPECT_EQ(screenRow(m.pc.vga, 0), "");  // nowhere to echo

    input = "12";
    EXPECT_EQ(testing_support::runtimeErrorOf([&] { m.rt.lineEditor().readLine(); }), 62);
}

}  // namespace
