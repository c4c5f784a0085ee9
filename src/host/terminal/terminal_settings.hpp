#pragma once
// What the terminal host is started with (--terminal-graphics, --mute).

namespace host::terminal {

// How the terminal shows the picture; automatic goes by what the terminal
// says it can do.
enum class TerminalGraphics { automatic, braille, sextant, halfblock, kitty, colour256 };

// What the terminal host is started with.
struct TerminalSettings {
    TerminalGraphics graphics = TerminalGraphics::automatic;
    bool mute = false;  // no bell
};

}  // namespace host::terminal
