#pragma once

#include <source_location>
#include <string>

namespace runtime {

// Reads one line of at most 255 characters at the console cursor, echoing and
// editing it, until Enter. The cursor is left on the edit position; the
// newline after the line is the caller's. Ctrl+C and Ctrl+Break end the
// program with the break report; the end of input before the line ends
// raises error 62, reported at `site`.
std::string readLine(const std::source_location& site = std::source_location::current());

namespace console {

// Program start: the function-key row is off and no line has been read.
void resetLineEditor();
// The end of the run: blanks the function-key row if it is shown.
void hideFunctionKeyRow();

}  // namespace console
}  // namespace runtime
