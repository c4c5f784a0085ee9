#include "runtime/console/console.hpp"

#include <algorithm>
#include <string>

#include "pc/video_bios.hpp"
#include "runtime/lifecycle/errors.hpp"
#include "runtime/lifecycle/lifecycle.hpp"
#include "runtime/machine.hpp"

namespace runtime {
namespace console {
namespace {

Cursor state;

pc::Vga& vga() { return machine().vga; }
int width() { return vga().columns; }
int textAreaBottom() { return vga().rows - 1; }  // row H - 1

}  // namespace

void reset() {
    const pc::Vga& v = vga();
    state.row = std::min(v.cursorRow + 1, textAreaBottom());
    state.column = v.cursorColumn + 1;
}

void homeCursor() {
    state = Cursor{};
    syncHardwareCursor();
}

Cursor cursor() { return state; }
void setCursor(Cursor c) { state = c; }

void syncHardwareCursor() {
    pc::Vga& v = vga();
    pc::biosSetCursor(v, state.row - 1, std::min(state.column, width()) - 1);
    v.cursorVisible = false;
}

void screenNewline() {
    state.column = 1;
    if (state.row >= textAreaBottom()) {
        state.row = textAreaBottom();
        pc::biosScrollUp(vga(), 0, textAreaBottom() - 1);
    } else {
        ++state.row;
    }
    syncHardwareCursor();
}

void screenWrite(std::uint8_t character) {
    if (state.column > width()) screenNewline();
    pc::biosWriteCell(vga(), state.row - 1, state.column - 1, character);
    ++state.column;
    syncHardwareCursor();
}

void write(std::string_view text) {
    pc::Pc& pc = machine();
    if (!pc.dos.stdoutIsConsole) {
        pc.dos.writeStdout(text);
        return;
    }
    for (const char c : text) screenWrite(static_cast<std::uint8_t>(c));
}

void newline() {
    pc::Pc& pc = machine();
    if (!pc.dos.stdoutIsConsole)
        pc.dos.writeStdout("\r\n");
    else
        screenNewline();
}

}  // namespace console

void printLine(std::string_view text) {
    const console::Cursor c = console::cursor();
    const int room = machine().vga.columns - c.column + 1;
    if (machine().dos.stdoutIsConsole && c.column != 1 &&
        (static_cast<int>(text.size()) > room || text.size() >= 256))
        console::newline();
    console::write(text);
    console::newline();
}

namespace {

// A plain line reader: digits and a sign, Backspace, Enter. Keys come from the
// keyboard, or bytes from standard input when it is not the keyboard.
std::string readLine() {
    pc::Pc& pc = machine();
    const bool echo = pc.dos.stdinIsConsole || pc.dos.stdoutIsConsole;
    std::string line;
    for (;;) {
        std::uint8_t c = 0;
        if (pc.dos.stdinIsConsole) {
            if (pc.keyboard.buffer.empty() && !(pc.host && pc.host->waitForKey(pc)))
                raiseRuntimeError(kInputPastEndOfFile);
            endIfHostQuit();
            c = pc.keyboard.read()->character;
        } else {
            const auto byte = pc.dos.readStdin();
            if (!byte) raiseRuntimeError(kInputPastEndOfFile);
            c = *byte;
        }
        if (c == '\r' || (c == '\n' && !pc.dos.stdinIsConsole)) return line;
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                if (echo) {
                    console::Cursor cur = console::cursor();
                    --cur.column;
                    console::setCursor(cur);
                    console::screenWrite(' ');
                    console::setCursor(cur);
                    console::syncHardwareCursor();
                }
            }
            continue;
        }
        if (c < 0x20 || line.size() >= 255) continue;
        line.push_back(static_cast<char>(c));
        if (echo) console::screenWrite(c);
    }
}

enum class Conversion { accepted, overflow, rejected };

Conversion convert(const std::string& line, numeric::Integer& out) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) {
        out = 0;
        return Conversion::accepted;
    }
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
    long value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i++] - '0');
        if (value > 40000) value = 40000;
    }
    if (line.find_first_not_of(" \t", i) != std::string::npos) return Conversion::rejected;
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return Conversion::overflow;
    out = static_cast<numeric::Integer>(value);
    return Conversion::accepted;
}

}  // namespace

numeric::Integer promptNumber(std::string_view prompt) {
    pc::Pc& pc = machine();
    for (;;) {
        console::write(prompt);
        const std::string line = readLine();
        // The newline after the typed line reaches the screen as well when
        // the line was echoed there.
        if (pc.dos.stdinIsConsole && !pc.dos.stdoutIsConsole) console::screenNewline();
        console::newline();
        numeric::Integer value = 0;
        const Conversion result = convert(line, value);
        if (result == Conversion::accepted) return value;
        if (result == Conversion::overflow) {
            console::newline();
            console::write("Overflow");
        }
        console::newline();
        console::write("Redo from start");
        console::newline();
    }
}

}  // namespace runtime
