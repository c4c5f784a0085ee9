#pragma once

#include <cstdint>

namespace host {

// How a host's key stands on the PC's keyboard.
enum class KeyGroup : std::uint8_t {
    typing,  // the main block's character keys
    keypad,  // the keypad's cursor/digit keys, which Num Lock turns into digits
    other,
};

// A physical key by the host's own name for it (`Code`), with the PC's make
// code, whether it is in the separate cursor block, and its group.
template <class Code>
struct PhysicalKey {
    Code code;
    std::uint8_t scan;
    bool grey;
    KeyGroup group;
};

}  // namespace host
