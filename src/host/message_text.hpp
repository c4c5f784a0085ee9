#pragma once
// Names from outside (paths, DISPLAY, what a library says) made safe to show in a message.

#include <string>
#include <string_view>

namespace host {

// Control characters (C0, DEL, and C1 written in UTF-8) as the \xNN escapes
// that --keys types, so a message stays one line and sends the terminal
// nothing but text whatever a file name or DISPLAY holds.
std::string shownInMessage(std::string_view text);

}  // namespace host
