#include "runtime/random/random.hpp"

namespace runtime {
namespace {
std::uint32_t state = kRandomStartState;
}

numeric::Real nextRandom() {
    state = static_cast<std::uint32_t>((std::uint64_t{state} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
    // At most 24 significant bits: the conversion and the scaling are exact.
    return static_cast<float>(state) * 0x1p-24f;
}

std::uint32_t randomState() {
    return state;
}
void setRandomState(std::uint32_t s) {
    state = s & 0xFFFFFF;
}

}  // namespace runtime
