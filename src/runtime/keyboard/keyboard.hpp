#pragma once

#include <string>

namespace runtime {

// One key press without waiting: empty when none is waiting, else one
// character, or character 0 and a scan code for an extended key.
std::string pollKey();

// Whether an extended key's scan code gives a result.
bool isRecognisedScanCode(unsigned char scan);

}  // namespace runtime
