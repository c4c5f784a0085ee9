#pragma once

// What a fuzz target uses to say that a property failed: the reason, and an
// abort the fuzzer (or the replay of the kept inputs) counts as a failure.
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", property);
    std::abort();
}

}  // namespace fuzzing
