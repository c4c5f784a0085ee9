#include "runtime/machine.hpp"

#include <cstdlib>

namespace runtime {
namespace {
pc::Pc* current = nullptr;
}

pc::Pc& machine() {
    if (!current) std::abort();  // a run-time service called outside a run
    return *current;
}

void attachMachine(pc::Pc* pc) {
    current = pc;
}
bool hasMachine() {
    return current != nullptr;
}

}  // namespace runtime
