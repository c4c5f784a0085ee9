/*
 * Runs small programs through Runtime::run on an emulated machine and checks what is left behind:
 * the exit status, the screen or redirected output, the video mode and the number of key waits.
 * AttendedRun joins the machine to a PatientUser and builds a new Runtime for each call. Its pc
 * outlives that Runtime, so a test can prepare the machine before the call and inspect it
 * afterwards. A program here ends by raising an error, whose number becomes the status, or by
 * endProgram, which gives 0. The array test calls the runtime directly instead.
 */
#include "runtime/lifecycle/lifecycle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <source_location>
#include <string>

#include "pc/video_bios.hpp"
#include "runtime/console/console.hpp"
#include "runtime/display/display.hpp"
#include "support/machine.hpp"

namespace {

using testing_support::isErrorReport;
using testing_support::runtimeErrorOf;
using testing_support::screenRow;

// A person at the console: presses a key whenever the run waits for one.
class PatientUser : public pc::Host {
  public:
    void frameDone(pc::Pc&) override {}
    void pump(pc::Pc&) override {}
    // The screen is copied before the key is pressed, because the run goes on after the wait and
    // may change the mode, which would lose the report. A second wait would replace the copy.
    bool waitForKey(pc::Pc& pc) override {
        ++waits;
        screenWhileWaiting = pc.vga;
        pc.keyboard.press({' ', 0x39});
        return true;
    }
    int waits = 0;
    std::optional<pc::Vga> screenWhileWaiting;
};

struct AttendedRun {
    pc::Pc pc;
    PatientUser user;
    // No run in these tests ends with -1, so a status that was never set cannot pass for a real
    // one.
    int status = -1;
    explicit AttendedRun(bool stdoutIsConsole = true) {
        pc.dos.stdoutIsConsole = stdoutIsConsole;
        pc.attach(user);
    }
    bool softwareRequested = false;
    void operator()(runtime::ProgramEntry entry) {
        runtime::Runtime rt(pc);
        status = rt.run(entry);
        // Copied out here because rt is destroyed when the call returns.
        softwareRequested = rt.softwareArithmeticRequested();
    }
};

TEST(Lifecycle, AllocateArray) {
    testing_support::AttachedPc m;
    struct Case {
        int lower, upper, size;
        int error;  // -1: none
    };
    // The accepted sizes reach 65536 bytes: 32768 elements of 2, or 65536 of 1. Doubling the
    // element size of either gives 131072 and error 9, as does an upper bound below the lower one.
    const Case cases[] = {
        {0, 0, 4, -1},          {0, 1759, 4, -1},      {0, 32767, 2, -1},
        {-32768, 32767, 1, -1}, {0, -1, 2, 9},         {5, 4, 4, 9},
        {0, 32767, 4, 9},       {-32768, 32767, 2, 9}, {-32768, 32767, 4, 9},
    };
    for (const Case& c : cases) {
        // A fresh descriptor for each case, since allocating into one that already holds an array
        // raises error 10.
        runtime::ArrayDescriptor array;
        EXPECT_EQ(runtimeErrorOf([&] {
                      m.rt.allocateArray(static_cast<numeric::Integer>(c.lower),
                                         static_cast<numeric::Integer>(c.upper),
                                         static_cast<numeric::Integer>(c.size), array);
                  }),
                  c.error)
            << c.lower << ".." << c.upper << " x" << c.size;
        // Only the accepted cases go on to the checks of the block's contents.
        if (c.error >= 0) continue;
        const std::size_t bytes = static_cast<std::size_t>(c.upper - c.lower + 1) * c.size;
        EXPECT_TRUE(std::all_of(array.block.get(), array.block.get() + bytes,
                                [](std::byte b) { return b == std::byte{0}; }));
        // The block from the first call is still held, so even a small, valid request is refused.
        EXPECT_EQ(runtimeErrorOf([&] { m.rt.allocateArray(0, 0, 2, array); }), 10);
    }
}

TEST(Lifecycle, ErrorInTextModeWaitsForAKeyAndKeepsTheScreen) {
    AttendedRun run;
    // Typed before the run starts: if the wait accepted buffered keys, the user would not be asked
    // and waits would stay 0.
    testing_support::typeKeys(run.pc, "typed ahead");
    run([](runtime::Runtime& rt) {
        rt.clearScreen();
        rt.printLine("abc");
        runtime::raiseRuntimeError(runtime::kIllegalFunctionCall);
    });
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.user.waits, 1);
    // The typed-ahead keys were discarded and the wait's key taken.
    EXPECT_TRUE(run.pc.keyboard.buffer.empty());
    // printLine left the cursor on the empty row below "abc"; the report
    // starts with a new line of its own.
    EXPECT_EQ(screenRow(run.pc.vga, 0), "abc");
    EXPECT_EQ(screenRow(run.pc.vga, 1), "");
    EXPECT_TRUE(isErrorReport(screenRow(run.pc.vga, 2), "Illegal function call"))
        << screenRow(run.pc.vga, 2);
    EXPECT_EQ(screenRow(run.pc.vga, 3), "");
    EXPECT_EQ(screenRow(run.pc.vga, 4), "Hit any key to return to system");
}

TEST(Lifecycle, ErrorDuringTheAnimationIsShownThereThenTheTextModeReturns) {
    AttendedRun run;
    run([](runtime::Runtime& rt) {
        rt.clearScreen();
        rt.setScreenMode(13);
        runtime::raiseRuntimeError(runtime::kOverflow);
    });
    EXPECT_EQ(run.status, 6);
    // Stops the test if no wait took place, since the optional is dereferenced below.
    ASSERT_TRUE(run.user.screenWhileWaiting);
    EXPECT_EQ(run.user.screenWhileWaiting->biosMode, pc::kBiosGraphics320);
    // The report wraps at the 40 columns of the graphics mode's text.
    const pc::Vga& shown = *run.user.screenWhileWaiting;
    // The two rows are joined again so that the wrapped report can be matched as one text.
    EXPECT_TRUE(isErrorReport(screenRow(shown, 1) + screenRow(shown, 2), "Overflow"))
        << screenRow(shown, 1);
    EXPECT_EQ(run.pc.vga.biosMode, pc::kBiosText80);
    // The return to text mode leaves an empty screen, so the report can only be checked in the
    // copy made during the wait.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(screenRow(run.pc.vga, row), "") << row;
}

// Carries the number into the program below, whose lambda captures nothing. It must be set before
// each run.
int errorToRaise = 0;

TEST(Lifecycle, RedirectedReportsEndWithTheErrorNumberAndNoWait) {
    // Numbers 1 and 255 have no message of their own and share the general text, but still end
    // with their own status.
    const std::pair<int, const char*> cases[] = {
        {1, "Unprintable error"},       {6, "Overflow"},
        {7, "Out of memory"},           {9, "Subscript out of range"},
        {10, "Duplicate definition"},   {11, "Division by zero"},
        {62, "Input past end of file"}, {255, "Unprintable error"},
    };
    for (const auto& [number, text] : cases) {
        AttendedRun run(false);
        errorToRaise = number;
        run([](runtime::Runtime&) {
            runtime::raiseRuntimeError(static_cast<runtime::ErrorNumber>(errorToRaise));
        });
        const std::string& out = run.pc.dos.stdoutBytes;
        // The size is tested first: it leaves room for a line end of two bytes on both sides and
        // keeps out.size() - 4 from wrapping around.
        EXPECT_TRUE(out.size() > 4 && out.starts_with("\r\n") && out.ends_with("\r\n") &&
                    isErrorReport(out.substr(2, out.size() - 4), text))
            << out;
        EXPECT_EQ(run.status, number);
        EXPECT_EQ(run.user.waits, 0);
    }
}

TEST(Lifecycle, EachCallSiteHasItsOwnFixedAddress) {
    // Each report comes from a new machine, so stdoutBytes holds the output of one run only.
    auto report = [](runtime::ProgramEntry entry) {
        AttendedRun run(false);
        run(entry);
        return run.pc.dos.stdoutBytes;
    };
    const runtime::ProgramEntry first = [](runtime::Runtime&) {
        runtime::raiseRuntimeError(runtime::kOverflow);
    };
    // Repeats the body of first on purpose. Sharing one lambda would give both the same call site,
    // and the reports would no longer differ.
    const runtime::ProgramEntry second = [](runtime::Runtime&) {
        runtime::raiseRuntimeError(runtime::kOverflow);
    };
    EXPECT_EQ(report(first), report(first));
    EXPECT_NE(report(first), report(second));
    // The addresses come from the file names, which every build gives from
    // the source root, so that they do not depend on where the checkout is.
    EXPECT_STREQ(std::source_location::current().file_name(), "tests/runtime/lifecycle_test.cpp");
}

TEST(Lifecycle, No87EchoesItsValue) {
    struct Case {
        const char* entry;
        std::string echoed;
        bool software;
    };
    // Leading blanks of the value are dropped and trailing ones kept. If nothing remains, not even
    // a line end is written, yet software arithmetic is still requested. The name must match in
    // case and from the start of the entry.
    const Case cases[] = {
        {"NO87=hello", "hello\r\n", true},
        {"NO87=   two words ", "two words \r\n", true},
        {"NO87=", "", true},
        {"NO87=   ", "", true},
        {"XNO87=hello", "", false},
        {"no87=hello", "", false},
    };
    for (const Case& c : cases) {
        AttendedRun run(false);
        // The other variable comes first, so the search has to go past an entry that does not
        // match.
        run.pc.dos.environment = {"PATH=/bin", c.entry};
        run([](runtime::Runtime& rt) { rt.endProgram(); });
        EXPECT_EQ(run.pc.dos.stdoutBytes, c.echoed) << c.entry;
        EXPECT_EQ(run.softwareRequested, c.software) << c.entry;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Lifecycle, TheEndRestoresTheStartModeOnlyWhenTheRunChangedIt) {
    // Mode 0 after mode 12 gives 80 columns. A start in 80-column text therefore already matches
    // at the end and "bye" stays, while a start in 40-column text needs a mode set, which leaves
    // row 0 empty.
    for (const std::uint8_t startMode : {pc::kBiosText80, pc::kBiosText40}) {
        AttendedRun run;
        pc::biosSetMode(run.pc.vga, startMode);
        // Set after biosSetMode, so that the shape holds whatever the mode set does to the cursor.
        // The run must give it back in both cases, with or without a mode change at the end.
        run.pc.vga.cursorShape = pc::CursorShape::lowerHalf;
        run([](runtime::Runtime& rt) {
            rt.clearScreen();
            rt.setScreenMode(13);
            rt.setScreenMode(12);
            rt.setScreenMode(0);
            rt.printLine("bye");
            rt.endProgram();
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.user.waits, 0);
        EXPECT_EQ(run.pc.vga.biosMode, startMode);
        EXPECT_EQ(screenRow(run.pc.vga, 0), startMode == pc::kBiosText80 ? "bye" : "");
        EXPECT_EQ(run.pc.vga.cursorShape, pc::CursorShape::lowerHalf);
    }
}

}  // namespace
