#pragma once
// The key poll, and the one reading of a key press that it shares with the line editor.

#include <cstdint>
#include <string>

#include "pc/pc.hpp"

namespace runtime::keyboard {

// One key press as the run-time's key reads take it.
struct KeyInput {
    enum class Kind : std::uint8_t {
        character,  // `code` is its character code
        extended,   // a key without a character; `code` is its scan code
        dropped,    // character 253, which no key read passes on
        ctrlBreak,  // the entry Ctrl+Break leaves in the buffer
    };
    Kind kind = Kind::character;
    std::uint8_t code = 0;
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// A key press from the keyboard buffer. The enhanced services also mark the
// separate cursor block's keys (E0h) and F0h as extended.
KeyInput classifyKeyPress(pc::KeyPress key, const pc::KeyboardBios& keyboard);
// A character code without a scan code: a character, unless it is 253.
KeyInput classifyCharacter(std::uint8_t character);

// Whether an extended key's scan code gives the poll a result.
bool isRecognisedScanCode(std::uint8_t scan);

// One key press without waiting: empty when none is waiting, else one
// character, or character 0 and a scan code for an extended key. The host
// gets its chance to present the frame first.
std::string pollKey(pc::Pc& pc);

}  // namespace runtime::keyboard
