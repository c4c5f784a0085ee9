#pragma once

#include <string>
#include <string_view>

#include "host/terminal/cell_grid.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/terminal/screen_layout.hpp"
#include "host/terminal/terminal_settings.hpp"

namespace host::terminal {

// What the terminal said about itself when asked.
struct Answers {
    bool deviceAttributes = false;  // the last answer; the others come before it
    bool kittyGraphics = false;
    bool directColour = false;
    bool kittyKeyboard = false;
};

// The questions, device attributes last: every terminal answers that one,
// so once its answer is in, any other answer that is coming has come. The
// Linux console, which would print the strings it does not know, is asked
// that one only.
std::string probeQueries(Dialect dialect);
void noteAnswer(std::string_view reply, Answers& answers);

// The environment's word, for terminals that do not answer (and for tmux,
// which passes 24-bit colour on or brings it down to what the terminal
// outside has).
struct Environment {
    std::string term, colorTerm, termProgram;
    bool insideTmux = false;
    static Environment current();
};

struct Capabilities {
    PictureMethod method = PictureMethod::halfBlocks;
    ColourDepth depth = ColourDepth::indexed256;
    bool kittyKeyboard = false;
};

Capabilities decideCapabilities(const Answers& answers, const Environment& environment,
                                TerminalGraphics choice);

}  // namespace host::terminal
