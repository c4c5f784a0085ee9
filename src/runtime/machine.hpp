#pragma once

#include "pc/pc.hpp"

namespace runtime {

// The run-time drives one PC at a time, as the original drove the one it ran
// on. The program start attaches it; tests attach their own.
pc::Pc& machine();
void attachMachine(pc::Pc* pc);
bool hasMachine();

}  // namespace runtime
