#include "host/terminal/capabilities.hpp"

#include <cstdlib>

#include "host/terminal/kitty_image.hpp"

namespace host::terminal {

std::string probeQueries(Dialect dialect, const Environment& environment) {
    if (dialect == Dialect::linuxConsole) return std::string(kStatusRequest) + kAnswerRequest;
    // tmux and screen take an APC string for the window's title, and
    // neither passes an image on unwrapped anyway.
    const bool multiplexed = environment.insideTmux || environment.insideScreen;
    return (multiplexed ? std::string() : kittyGraphicsQuery()) +
           // A background colour set and read back: kept as given only where
           // 24-bit colour is real. screen has no such colour and shows the
           // string's text.
           (environment.insideScreen ? "" : "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m") +
           // kitty's keyboard protocol, for Ctrl+Break and unambiguous keys.
           "\x1b[?u" + kStatusRequest + kAnswerRequest;
}

std::string identityQueries() {
    return std::string("\x1b[>c") + kAnswerRequest;
}

bool isStatusReport(std::string_view reply) {
    return reply == "\x1b[0n";
}

bool isAnswerToRequest(std::string_view reply) {
    return reply.size() >= 4 && reply.rfind("\x1b[?", 0) == 0 && reply.back() == 'c';
}

void noteAnswer(std::string_view reply, Answers& answers) {
    if (reply.size() < 3) return;
    if (isStatusReport(reply)) answers.statusReports = true;
    if (isAnswerToRequest(reply)) answers.deviceAttributes = true;
    if (reply.rfind("\x1b[?", 0) == 0 && reply.back() == 'u') answers.kittyKeyboard = true;
    if (reply.rfind("\x1b_G", 0) == 0 &&
        reply.find("i=" + std::to_string(kQueryImageId)) != std::string_view::npos &&
        reply.find(";OK") != std::string_view::npos)
        answers.kittyGraphics = true;
    if (reply.rfind("\x1bP1$r", 0) == 0 && (reply.find("2;1;2;3") != std::string_view::npos ||
                                            reply.find(":1:2:3") != std::string_view::npos))
        answers.directColour = true;
    // Their secondary device attributes begin with their initial's code:
    // 84 ("T") for tmux, 83 ("S") for screen.
    if (reply.rfind("\x1b[>84;", 0) == 0 && reply.back() == 'c') answers.tmux = true;
    if (reply.rfind("\x1b[>83;", 0) == 0 && reply.back() == 'c') answers.screen = true;
}

Environment withAnswers(Environment environment, const Answers& answers) {
    environment.insideTmux = environment.insideTmux || answers.tmux;
    environment.insideScreen = environment.insideScreen || answers.screen;
    return environment;
}

Environment Environment::current() {
    auto get = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    Environment e;
    e.term = get("TERM");
    e.colorTerm = get("COLORTERM");
    e.termProgram = get("TERM_PROGRAM");
    // SSH carries TERM but neither TMUX nor STY; tmux's own TERM is tmux*
    // or screen*, and either takes kitty's query for the title.
    e.insideTmux = !get("TMUX").empty() || e.term.rfind("tmux", 0) == 0;
    e.insideScreen = !get("STY").empty() || e.term.rfind("screen", 0) == 0;
    e.noColour = !get("NO_COLOR").empty();
    return e;
}

Capabilities decideCapabilities(const Answers& a, const Environment& e, TerminalGraphics choice) {
    Capabilities c;
    c.kittyKeyboard = a.kittyKeyboard;
    c.plainText = e.noColour;
    c.answersRequests = a.deviceAttributes;
    c.statusReports = a.statusReports;
    const bool direct = a.directColour || e.colorTerm == "truecolor" || e.colorTerm == "24bit" ||
                        e.term.find("direct") != std::string::npos || e.term == "xterm-kitty" ||
                        e.insideTmux || e.termProgram == "tmux";
    switch (choice) {
        case TerminalGraphics::braille:
            c.method = PictureMethod::braille;
            c.depth = direct ? ColourDepth::direct : ColourDepth::indexed256;
            break;
        case TerminalGraphics::sextant:
            c.method = PictureMethod::sextants;
            c.depth = direct ? ColourDepth::direct : ColourDepth::indexed256;
            break;
        // The picture kind asked for does not change the colours the
        // terminal was found to have, for the text screen or the cells.
        case TerminalGraphics::kitty:
            c.method = PictureMethod::kitty;
            c.depth = direct || a.kittyGraphics ? ColourDepth::direct : ColourDepth::indexed256;
            break;
        case TerminalGraphics::halfblock:
            c.method = PictureMethod::halfBlocks;
            c.depth = direct ? ColourDepth::direct : ColourDepth::indexed256;
            break;
        case TerminalGraphics::colour256:
            c.method = PictureMethod::halfBlocks;
            c.depth = ColourDepth::indexed256;
            break;
        case TerminalGraphics::automatic:
            c.method = a.kittyGraphics ? PictureMethod::kitty : PictureMethod::cellsForSize;
            c.depth = direct || a.kittyGraphics ? ColourDepth::direct : ColourDepth::indexed256;
            break;
    }
    return c;
}

}  // namespace host::terminal
