#pragma once
// The console: its cursor, and the one path all output takes, to the display or standard output.

#include <cstdint>
#include <string_view>

#include "pc/pc.hpp"

namespace runtime::console {

// The console's cursor, 1-based; the column is W + 1 while a wrap is pending.
struct Cursor {
    int row = 1;
    int column = 1;
};

// Everything the program writes goes through here, on one of two paths: the
// console's own text, written at its cursor (with pending wrap and the
// scrolling text area), and DOS standard output, written by the BIOS's
// character output at the hardware cursor. Either goes to standard output as
// bytes when that is not the display. The console owns both cursors: it keeps
// the hardware one on its own after each write, and its own one in step with
// the hardware one at each DOS newline.
class Console {
  public:
    explicit Console(pc::Pc& pc) : pc_(pc) {}

    pc::Pc& pc() const { return pc_; }

    // Program start: take over the cursor the display has.
    void reset();
    // A mode change homes the cursor.
    void homeCursor();
    Cursor cursor() const { return cursor_; }
    void setCursor(Cursor c) { cursor_ = c; }

    // Console text as routed: to the screen when standard output is the
    // display, else to standard output with CR LF for each newline.
    void write(std::string_view text);
    void newline();
    // Writes the text and ends the line.
    void printLine(std::string_view text);

    // Writes through DOS standard output: to the display's character output
    // when standard output is the display, else as bytes. "\n" is written as
    // CR LF.
    void writeStandardOutput(std::string_view text);

    // Writing on the screen itself, with pending wrap and the scrolling text
    // area.
    void screenWrite(std::uint8_t character);
    void screenNewline();
    // Moves the rows of the text area up by one; the bottom row never moves.
    void scrollTextArea();

    // Mirrors the console cursor in the hardware cursor and hides it.
    void syncHardwareCursor();

  private:
    // Row H - 1, the last row of the text area.
    int textAreaBottom() const { return pc_.vga.rows - 1; }
    void dosNewline();

    pc::Pc& pc_;
    Cursor cursor_;
};

}  // namespace runtime::console
