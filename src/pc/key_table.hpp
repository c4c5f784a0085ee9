#pragma once
// What the keyboard BIOS stores for a key going down, for every host's keys and the --keys names.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/keyboard_bios.hpp"
#include "pc/physical_key.hpp"

namespace pc {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class NumLock : bool { off, on };

// A physical key going down, as a host reports it.
struct KeyStroke {
    PhysicalKey key = PhysicalKey::space;
    Modifiers modifiers;
    // What the user's layout types with the key, Shift applied, in the PC's
    // character set; 0 where the host does not know it or the layout types
    // nothing. Only typing keys use it; under Ctrl or Alt only its letter.
    std::uint8_t character = 0;
    NumLock numLock = NumLock::off;
};

// What the keyboard BIOS stores for a key going down, with every rule around
// its translation table: a typing key types the layout's character (the US
// layout's when none is given); Ctrl with a letter follows the layout's
// letter and Alt with a letter takes that letter's code; Num Lock swaps the
// keypad's levels; Pause and PrtSc count only with Ctrl. Nothing for
// combinations the BIOS ignores (Ctrl with a punctuation key, say).
std::optional<KeyPress> biosKeyFor(const KeyStroke& stroke);

// The key that types a character on a US layout, for inputs that deliver
// characters only (a terminal). Shift is set when the character needs it,
// Ctrl for a control code. Nothing for characters no key types.
std::optional<KeyStroke> keyStrokeForCharacter(std::uint8_t character);

// Parses a key name such as "F1", "Ctrl+Left", "Alt+X", "Shift+Tab",
// "Ctrl+Break" or "Ins" into what the BIOS stores. Nothing for an unknown name.
std::optional<KeyPress> biosKeyForName(std::string_view name);

}  // namespace pc
