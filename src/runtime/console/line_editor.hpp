#pragma once
// The line editor: the typed line, its editing keys, the function-key row.

#include <source_location>
#include <string>

#include "runtime/console/console.hpp"

namespace runtime::console {

// The line editor, with what it keeps from one line to the next.
class LineEditor {
  public:
    explicit LineEditor(Console& console) : console_(console) {}

    // Program start: the function-key row is off and no line has been read.
    void reset();

    // Reads one line of at most 255 characters at the console cursor,
    // echoing and editing it, until Enter. The cursor is left on the edit
    // position; the newline after the line is the caller's. Ctrl+C and
    // Ctrl+Break end the program with the break report; the end of input
    // before the line ends raises error 62, reported at `site`.
    std::string readLine(const std::source_location& site = std::source_location::current());

    // The end of the run: blanks the function-key row if it is shown.
    void hideFunctionKeyRow();

  private:
    friend class LineEdit;

    Console& console_;
    bool functionKeyRow_ = false;
    // Redirected input ended the last line with a carriage return, so a line
    // feed right behind it belongs to that line end.
    bool returnEndedLine_ = false;
};

}  // namespace runtime::console
