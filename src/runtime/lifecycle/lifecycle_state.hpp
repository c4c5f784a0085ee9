#pragma once

#include "runtime/lifecycle/errors.hpp"

namespace runtime {

// Reports a numbered error and ends the program.
[[noreturn]] void reportRuntimeError(ErrorNumber number, CodeAddress address);

}  // namespace runtime
