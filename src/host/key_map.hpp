#pragma once
// A host's own codes for the PC's physical keys, and the look-up both ways.

#include <optional>
#include <span>

#include "pc/physical_key.hpp"

namespace host {

template <class Code>
struct KeyCode {
    Code code;
    pc::PhysicalKey key;
};

template <class Code>
using KeyMap = std::span<const KeyCode<Code>>;

template <class Code>
std::optional<pc::PhysicalKey> physicalKeyIn(KeyMap<Code> map, const Code& code) {
    for (const KeyCode<Code>& entry : map)
        if (entry.code == code) return entry.key;
    return std::nullopt;
}

// The first of the host's codes for a key; a host may have several (two
// codes for the ISO keyboard's hash key, say).
template <class Code>
std::optional<Code> codeIn(KeyMap<Code> map, pc::PhysicalKey key) {
    for (const KeyCode<Code>& entry : map)
        if (entry.key == key) return entry.code;
    return std::nullopt;
}

}  // namespace host
