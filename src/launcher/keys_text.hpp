#pragma once
// The --keys text as key presses, and command-line text made safe to show in a message.

#include <string>
#include <string_view>
#include <vector>

#include "host/result.hpp"
#include "pc/keyboard_bios.hpp"

namespace launcher {

// The key presses a --keys text types: characters, the escapes \r \e \t \b
// \\ \{ \xNN, and {Name} for keys without a character. On a bad escape or
// an unknown name, the message says which.
host::Result<std::vector<pc::KeyPress>> parseKeysText(std::string_view text);

// Text from the command line as a message may show it: control characters
// as the \xNN escapes that type them, so a message stays one line and sends
// nothing to the terminal but text.
std::string shownInMessage(std::string_view text);

}  // namespace launcher
