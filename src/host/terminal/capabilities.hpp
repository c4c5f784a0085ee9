#pragma once
// What the terminal can show (colours, picture cells, kitty), decided from its answers and TERM.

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
    // The text screen in the terminal's own colours; the picture keeps its
    // colours, without which it would not be there at all.
    bool plainText = false;
    // It answered the start's device-attributes request, so it will answer
    // the one after each frame.
    bool answersRequests = false;
    // It answered the status report, which tells when an answer was lost.
    bool statusReports = false;
    // Its secondary device attributes are tmux's or screen's.
    bool tmux = false;
    bool screen = false;
};

// The questions, device attributes last: every terminal answers that one,
// so once its answer is in, any other answer that is coming has come. The
// Linux console, which would print the strings it does not know, is asked
// that one only.
// The environment's word, for terminals that do not answer (and for tmux,
// which passes 24-bit colour on or brings it down to what the terminal
// outside has).
struct Environment {
    std::string term, colorTerm, termProgram;
    // By their own variables, or by TERM, which also crosses SSH.
    bool insideTmux = false;
    bool insideScreen = false;
    bool noColour = false;  // NO_COLOR set and not empty
    static Environment current();
};

// Asked first where the environment does not tell: whether a multiplexer
// answers (secondary device attributes), then the usual last question.
std::string identityQueries();
std::string probeQueries(Dialect dialect, const Environment& environment);
void noteAnswer(std::string_view reply, Answers& answers);
// The environment with what the answers said about a multiplexer.
Environment withAnswers(Environment environment, const Answers& answers);

struct Capabilities {
    PictureMethod method = PictureMethod::cellsForSize;
    ColourDepth depth = ColourDepth::indexed256;
    bool kittyKeyboard = false;
    // The text screen in the terminal's own colours; the picture keeps its
    // colours, without which it would not be there at all.
    bool plainText = false;
    // It answered the start's device-attributes request, so it will answer
    // the one after each frame.
    bool answersRequests = false;
    bool statusReports = false;
};

// The status report: its answer, never a key, comes after every answer to
// what was asked before it.
inline constexpr const char* kStatusRequest = "\x1b[5n";
bool isStatusReport(std::string_view reply);
// The device attributes, asked after every frame.
inline constexpr const char* kAnswerRequest = "\x1b[c";
bool isAnswerToRequest(std::string_view reply);

Capabilities decideCapabilities(const Answers& answers, const Environment& environment,
                                TerminalGraphics choice);

}  // namespace host::terminal
