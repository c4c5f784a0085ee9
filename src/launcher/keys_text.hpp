#pragma once
// The --keys text as key presses.

#include <string>
#include <string_view>
#include <vector>

#include "host/message_text.hpp"
#include "host/result.hpp"
#include "pc/keyboard_bios.hpp"

namespace launcher {

// The key presses a --keys text types: characters, the escapes \r \e \t \b
// \\ \{ \xNN, and {Name} for keys without a character. On a bad escape or
// an unknown name, the message says which.
host::Result<std::vector<pc::KeyPress>> parseKeysText(std::string_view text);

// Command-line text in messages goes through the hosts' own escaping.
using host::shownInMessage;

}  // namespace launcher
