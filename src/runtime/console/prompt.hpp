#pragma once
// promptNumber: the prompt, the typed line, and "Redo from start" until the line holds a number.

#include <source_location>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/numeric/numeric.hpp"

namespace runtime::console {

// Shows the prompt, reads a line and returns the number it holds, asking
// again until the line is acceptable. An error that ends the program while
// the line is read is reported at `site`.
numeric::Integer promptNumber(Console& console, LineEditor& editor, bool softwareArithmetic,
                              std::string_view prompt, const std::source_location& site);

}  // namespace runtime::console
