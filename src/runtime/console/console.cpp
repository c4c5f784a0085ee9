#include "runtime/console/console.hpp"

#include <algorithm>

#include "pc/video_bios.hpp"

namespace runtime::console {

void Console::reset() {
    const pc::Vga& v = pc_.vga;
    cursor_.row = std::min(v.cursorRow + 1, textAreaBottom());
    cursor_.column = v.cursorColumn + 1;
}

void Console::homeCursor() {
    cursor_ = Cursor{};
    syncHardwareCursor();
}

void Console::syncHardwareCursor() {
    pc::Vga& v = pc_.vga;
    pc::biosSetCursor(v, cursor_.row - 1, std::min(cursor_.column, v.columns) - 1);
    v.cursorVisible = false;
}

void Console::screenNewline() {
    cursor_.column = 1;
    if (cursor_.row >= textAreaBottom()) {
        cursor_.row = textAreaBottom();
        scrollTextArea();
    } else {
        ++cursor_.row;
    }
    syncHardwareCursor();
}

void Console::scrollTextArea() {
    pc::biosScrollUp(pc_.vga, 0, textAreaBottom() - 1);
}

void Console::screenWrite(std::uint8_t character) {
    if (cursor_.column > pc_.vga.columns) screenNewline();
    pc::biosWriteCell(pc_.vga, cursor_.row - 1, cursor_.column - 1, character);
    ++cursor_.column;
    syncHardwareCursor();
}

void Console::write(std::string_view text) {
    if (!pc_.dos.stdoutIsConsole) {
        pc_.dos.writeStdout(text);
        return;
    }
    for (const char c : text) screenWrite(static_cast<std::uint8_t>(c));
}

void Console::newline() {
    if (!pc_.dos.stdoutIsConsole)
        pc_.dos.writeStdout("\r\n");
    else
        screenNewline();
}

void Console::printLine(std::string_view text) {
    const int room = pc_.vga.columns - cursor_.column + 1;
    if (pc_.dos.stdoutIsConsole && cursor_.column != 1 &&
        (static_cast<int>(text.size()) > room || text.size() >= 256))
        newline();
    write(text);
    newline();
}

void Console::dosNewline() {
    if (!pc_.dos.stdoutIsConsole) {
        pc_.dos.writeStdout("\r\n");
        return;
    }
    // The carriage return and line feed move the console's cursor to the
    // next row as a newline does, but on the last row of the text area it
    // stays there and nothing scrolls; the BIOS writes at the hardware
    // cursor, which mirrors it. So a report reaching the bottom row writes
    // over what stands there (the prompt, after a break), as on the
    // original, and never on the function-key row below.
    cursor_.column = 1;
    if (cursor_.row < textAreaBottom()) ++cursor_.row;
    pc::biosSetCursor(pc_.vga, cursor_.row - 1, 0);
}

void Console::writeStandardOutput(std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            dosNewline();
        } else if (pc_.dos.stdoutIsConsole) {
            pc::biosTeletype(pc_.vga, static_cast<std::uint8_t>(c));
        } else {
            pc_.dos.writeStdout(std::string_view(&c, 1));
        }
    }
}

}  // namespace runtime::console
