#include "runtime/console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/video_bios.hpp"
#include "support/machine.hpp"

namespace {

using runtime::console::Cursor;
using testing_support::screenRow;

struct Console {
    testing_support::AttachedPc m;
    runtime::console::Console& console = m.rt.console();
    Console() { console.reset(); }
    Cursor at() const { return console.cursor(); }
};

TEST(Console, PendingWrapNewlinesAndTheTextArea) {
    Console c;
    c.console.write(std::string(80, 'a'));
    EXPECT_EQ(c.at().column, 81);  // the wrap is pending
    EXPECT_EQ(c.m.pc.vga.cursorColumn, 79);
    c.console.newline();  // from a pending wrap: one row down only
    EXPECT_EQ(c.at().row, 2);
    c.console.newline();  // from column 1 as well
    EXPECT_EQ(c.at().row, 3);
    c.console.write(std::string(81, 'b'));
    EXPECT_EQ(screenRow(c.m.pc.vga, 3), "b");
    EXPECT_FALSE(c.m.pc.vga.cursorVisible);

    // The bottom of the text area scrolls rows 1 to 24; row 25 stays.
    pc::biosWriteCell(c.m.pc.vga, 24, 0, 'H');
    c.console.setCursor({24, 1});
    c.console.write("last");
    c.console.newline();
    EXPECT_EQ(c.at().row, 24);
    EXPECT_EQ(screenRow(c.m.pc.vga, 22), "last");
    EXPECT_EQ(screenRow(c.m.pc.vga, 23), "");
    EXPECT_EQ(screenRow(c.m.pc.vga, 24), "H");
    EXPECT_EQ(screenRow(c.m.pc.vga, 0), "");  // the first row of a's scrolled away
}

TEST(Console, PrintLineStartsANewRowOnlyForATextThatDoesNotFit) {
    struct Case {
        int column;
        std::size_t length;
        int firstRow;  // where the text starts (0-based)
    };
    const Case cases[] = {
        {75, 6, 0}, {75, 7, 1}, {1, 100, 0}, {2, 79, 0}, {2, 80, 1}, {81, 1, 1},
    };
    for (const Case& c : cases) {
        Console console;
        console.console.setCursor({1, c.column});
        console.console.printLine(std::string(c.length, 'x'));
        const std::string row = screenRow(console.m.pc.vga, c.firstRow);
        EXPECT_EQ(row.find('x'), c.firstRow == 0 ? static_cast<std::size_t>(c.column - 1) : 0u)
            << c.column << " " << c.length;
        EXPECT_EQ(console.at().column, 1);
    }
}

}  // namespace
