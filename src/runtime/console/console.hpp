#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "runtime/numeric/numeric.hpp"

namespace runtime {

// Shows the prompt, reads a line and returns the number it holds, asking
// again until the line is acceptable. An error that ends the program while
// the line is read is reported at `site`.
numeric::Integer promptNumber(std::string_view prompt,
                              const std::source_location& site = std::source_location::current());

// Writes the text and ends the line.
void printLine(std::string_view text);

namespace console {

// The console's cursor, 1-based; the column is W + 1 while a wrap is pending.
struct Cursor {
    int row = 1;
    int column = 1;
};

// Program start: take over the cursor the display has; the line editor
// starts afresh.
void reset();
// A mode change homes the cursor.
void homeCursor();
Cursor cursor();
void setCursor(Cursor c);

// Console text as routed: to the screen when standard output is the display,
// else to standard output with CR LF for each newline.
void write(std::string_view text);
void newline();

// Writing on the screen itself, with pending wrap and the scrolling text area.
void screenWrite(std::uint8_t character);
void screenNewline();
// Moves the rows of the text area up by one; the bottom row never moves.
void scrollTextArea();

// Mirrors the console cursor in the hardware cursor and hides it.
void syncHardwareCursor();

}  // namespace console
}  // namespace runtime
