#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/keyboard_bios.hpp"

namespace launcher {

// The key presses a --keys text types: characters, the escapes \r \e \t \b
// \\ \{ \xNN, and {Name} for keys without a character. On a bad escape or
// an unknown name, the message says which.
std::variant<std::vector<pc::KeyPress>, std::string> parseKeysText(std::string_view text);

}  // namespace launcher
