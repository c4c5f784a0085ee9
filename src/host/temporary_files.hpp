#pragma once
// The temporary files open at this moment, for a signal's handler to remove on the way out.

#include <string>

namespace host {

// Up to this many temporary files at once are known to the handlers; the run
// has at most a screenshot, a recording and a window's PrtSc open together.
inline constexpr int kTemporarySlots = 8;

// Notes a temporary file that exists from now on; the slot, or -1 when every
// slot is taken or the path is too long (the file is then only removed by
// its owner).
int rememberTemporary(const std::string& path);
void forgetTemporary(int slot);

// Removes every temporary file noted. Only async-signal-safe calls, so a
// signal's handler may call it before the process ends.
void removeTemporariesNow();

}  // namespace host
