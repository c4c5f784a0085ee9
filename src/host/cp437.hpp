#pragma once
// The display's character set in Unicode, both ways.

#include <cstdint>

namespace host {

// The Unicode character the display shows for a code of its character set;
// control codes show as their symbols.
char32_t cp437ToUnicode(std::uint8_t code);
// The code whose symbol is this character, if any.
int unicodeToCp437(char32_t c);

}  // namespace host
