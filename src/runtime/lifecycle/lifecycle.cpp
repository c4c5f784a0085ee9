#include "runtime/lifecycle/lifecycle.hpp"

#include <cstdio>
#include <new>
#include <string>

#include "pc/video_bios.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/lifecycle/errors.hpp"
#include "runtime/lifecycle/lifecycle_state.hpp"
#include "runtime/machine.hpp"
#include "runtime/random/random.hpp"

namespace runtime {
namespace {

enum class Pending { none, error, breakKey };

struct DisplayAtStart {
    std::uint8_t biosMode = pc::kBiosText80;
    int columns = 80;
    int rows = 25;
    pc::CursorShape cursorShape = pc::CursorShape::underline;
};

struct State {
    Pending pending = Pending::none;
    bool screenUsed = false;
    bool softwareArithmetic = false;
    DisplayAtStart display;
};

State state;

void dosNewline() {
    pc::Pc& pc = machine();
    if (!pc.dos.stdoutIsConsole) {
        pc.dos.writeStdout("\r\n");
        return;
    }
    pc::biosTeletype(pc.vga, '\r');
    pc::biosTeletype(pc.vga, '\n');
    // The console's cursor follows, staying inside the text area.
    console::Cursor c = console::cursor();
    c.column = 1;
    if (c.row < pc.vga.rows - 1) ++c.row;
    console::setCursor(c);
}

void keyWait() {
    pc::Pc& pc = machine();
    writeStandardOutput("\nHit any key to return to system");
    // The pause before the wait is an empty countdown on the original; a
    // modern machine gets through it in no time, so it is left out.
    pc.keyboard.flush();
    if (pc.host) pc.host->pump(pc);
    pc.keyboard.flush();
    if (pc.host && pc.host->waitForKey(pc)) pc.keyboard.read();
    writeStandardOutput("\n");
}

void restoreDisplay() {
    pc::Vga& vga = machine().vga;
    const DisplayAtStart& start = state.display;
    if (vga.biosMode != start.biosMode || vga.columns != start.columns || vga.rows != start.rows)
        pc::biosSetMode(vga, start.biosMode);
    console::hideFunctionKeyRow();
    if (vga.isTextMode()) vga.cursorShape = start.cursorShape;
    vga.cursorVisible = true;
}

[[noreturn]] void finish(int exitStatus, bool allowKeyWait, bool restore = true) {
    pc::Pc& pc = machine();
    if (allowKeyWait && state.pending != Pending::none && pc.dos.stdinIsConsole &&
        pc.dos.stdoutIsConsole)
        keyWait();
    if (restore && state.screenUsed) restoreDisplay();
    pc.dos.exitStatus = exitStatus;
    throw ProgramEnded{exitStatus};
}

void startNumericSettings() {
    state.softwareArithmetic = false;
    for (const std::string& entry : machine().dos.environment) {
        if (entry.rfind("NO87=", 0) != 0) continue;
        state.softwareArithmetic = true;
        const std::size_t first = entry.find_first_not_of(' ', 5);
        if (first != std::string::npos) {
            writeStandardOutput(std::string_view(entry).substr(first));
            writeStandardOutput("\n");
        }
        break;
    }
    numeric::selectSoftwareArithmetic(state.softwareArithmetic);
}

struct Attachment {
    explicit Attachment(pc::Pc& pc) { attachMachine(&pc); }
    ~Attachment() { attachMachine(nullptr); }
};

}  // namespace

void writeStandardOutput(std::string_view text) {
    pc::Pc& pc = machine();
    for (const char c : text) {
        if (c == '\n') {
            dosNewline();
        } else if (pc.dos.stdoutIsConsole) {
            pc::biosTeletype(pc.vga, static_cast<std::uint8_t>(c));
        } else {
            pc.dos.writeStdout(std::string_view(&c, 1));
        }
    }
}

int runProgram(pc::Pc& pc, ProgramEntry entry) {
    Attachment attachment(pc);
    state = State{};
    setRandomState(kRandomStartState);
    pc.dos.exitStatus.reset();
    int status = 0;
    try {
        startNumericSettings();
        state.display = {pc.vga.biosMode, pc.vga.columns, pc.vga.rows, pc.vga.cursorShape};
        console::reset();
        entry();
        endProgram();
    } catch (const ProgramEnded& end) {
        status = end.exitStatus;
    }
    pc.dos.exitStatus = status;
    return status;
}

bool softwareArithmeticRequested() {
    return state.softwareArithmetic;
}

void clearScreen() {
    state.screenUsed = true;
    pc::Vga& vga = machine().vga;
    pc::biosClearRows(vga, 0, vga.rows - 1);
    console::homeCursor();
}

void allocateArray(numeric::Integer lowerBound, numeric::Integer upperBound,
                   numeric::Integer elementSize, ArrayDescriptor& array,
                   const std::source_location& site) {
    if (array.allocated()) raiseRuntimeError(kDuplicateDefinition, site);
    if (upperBound < lowerBound) raiseRuntimeError(kSubscriptOutOfRange, site);
    const std::int64_t count = std::int64_t{upperBound} - lowerBound + 1;
    const std::int64_t bytes = count * elementSize;
    if (elementSize <= 0 || bytes > 65536) raiseRuntimeError(kSubscriptOutOfRange, site);
    const auto rounded = static_cast<std::size_t>((bytes + 15) / 16 * 16);
    try {
        array.block = std::make_unique<std::byte[]>(rounded);  // zero-filled
    } catch (const std::bad_alloc&) {
        raiseRuntimeError(kOutOfMemory, site);
    }
    array.lowerBound = lowerBound;
    array.count = static_cast<std::int32_t>(count);
    array.elementSize = elementSize;
}

void endProgram() {
    state.pending = Pending::none;
    finish(0, true);
}

void terminateProgram(int exitStatus) {
    finish(exitStatus, true);
}

void endIfHostQuit() {
    pc::Pc& pc = machine();
    if (pc.host && pc.host->quitRequested()) finish(0, false);
}

void reportBreak() {
    machine().keyboard.flush();
    state.pending = Pending::breakKey;
    writeStandardOutput("*Break*");
    finish(0, true);
}

void reportRuntimeError(ErrorNumber number, CodeAddress address) {
    state.pending = Pending::error;
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", address.segment, address.offset);
    writeStandardOutput("\n");
    writeStandardOutput(errorText(number));
    writeStandardOutput(" in module KLEMTOR  at address ");
    writeStandardOutput(location);
    writeStandardOutput("\n");
    // A failure ends with its error number as the exit status, so scripts can
    // tell it from success.
    finish(number, true);
}

void reportFatalStartError(std::string_view message) {
    writeStandardOutput("\n");
    writeStandardOutput(message);
    writeStandardOutput("\n");
    finish(kStartFailureStatus, false, false);
}

void reportSystemFault(std::string_view code, std::string_view text) {
    writeStandardOutput("\nrun-time error ");
    writeStandardOutput(code);
    writeStandardOutput("\n");
    writeStandardOutput(text);
    writeStandardOutput("\n");
    finish(kStartFailureStatus, true);
}

}  // namespace runtime
