#pragma once
// The last text screen as lines for the terminal the program was started from.

#include <string>

#include "pc/vga.hpp"

namespace host {

// The text left on the display when the program ends, as lines for the
// terminal it was started from: the rows up to the last non-blank one, each
// without trailing blanks, in UTF-8. Empty when the display is not in a text
// mode or is blank. On the original this text simply stayed on the screen;
// a window closes and a terminal leaves its alternate screen, so the hosts
// print it instead.
std::string finalScreenText(const pc::Vga& vga);

}  // namespace host
