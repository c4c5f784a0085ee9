#include "runtime/console/console.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "pc/video_bios.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/console/number_syntax.hpp"
#include "runtime/lifecycle/errors.hpp"
#include "runtime/lifecycle/lifecycle.hpp"
#include "runtime/machine.hpp"

namespace runtime {
namespace console {
namespace {

Cursor state;

pc::Vga& vga() {
    return machine().vga;
}
int width() {
    return vga().columns;
}
// Row H - 1, the last row of the text area.
int textAreaBottom() {
    return vga().rows - 1;
}

}  // namespace

void reset() {
    const pc::Vga& v = vga();
    state.row = std::min(v.cursorRow + 1, textAreaBottom());
    state.column = v.cursorColumn + 1;
    resetLineEditor();
}

void homeCursor() {
    state = Cursor{};
    syncHardwareCursor();
}

Cursor cursor() {
    return state;
}
void setCursor(Cursor c) {
    state = c;
}

void syncHardwareCursor() {
    pc::Vga& v = vga();
    pc::biosSetCursor(v, state.row - 1, std::min(state.column, width()) - 1);
    v.cursorVisible = false;
}

void screenNewline() {
    state.column = 1;
    if (state.row >= textAreaBottom()) {
        state.row = textAreaBottom();
        scrollTextArea();
    } else {
        ++state.row;
    }
    syncHardwareCursor();
}

void scrollTextArea() {
    pc::biosScrollUp(vga(), 0, textAreaBottom() - 1);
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

numeric::Integer promptNumber(std::string_view prompt, const std::source_location& site) {
    pc::Pc& pc = machine();
    for (;;) {
        console::write(prompt);
        const std::string line = readLine(site);
        // A line typed at the keyboard was echoed on the screen even when the
        // console text goes elsewhere, so the screen gets its newline too.
        if (pc.dos.stdinIsConsole && !pc.dos.stdoutIsConsole) console::screenNewline();
        console::newline();

        std::optional<numeric::Integer> value;
        std::optional<ErrorNumber> message;
        try {
            LocalErrorTrap trap;
            value = console::convertNumber(line);
        } catch (const TrappedError& error) {
            message = error.number;
        }
        if (value) return *value;
        if (message) {
            console::newline();
            console::write(errorText(*message));
        }
        console::newline();
        console::write("Redo from start");
        console::newline();
    }
}

}  // namespace runtime
