#pragma once

#include <string>

#include "pc/pc.hpp"

namespace runtime::keyboard {

// One key press without waiting: empty when none is waiting, else one
// character, or character 0 and a scan code for an extended key. The host
// gets its chance to present the frame first.
std::string pollKey(pc::Pc& pc);

// Whether an extended key's scan code gives a result.
bool isRecognisedScanCode(unsigned char scan);

}  // namespace runtime::keyboard
