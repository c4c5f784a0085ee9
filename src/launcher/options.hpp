#pragma once
// The launcher's command line: the options that choose how the PC is presented.

#include <optional>
#include <string>
#include <vector>

#include "host/frame_loop.hpp"
#include "host/result.hpp"
#include "host/terminal/terminal_settings.hpp"
#include "host/window/window_settings.hpp"
#include "pc/keyboard_bios.hpp"

namespace launcher {

enum class DisplayChoice { automatic, window, terminal, none };

// The animation's pace as --fps chose it.
struct FrameRate {
    enum class Choice {
        standard,  // not given: the display's refresh or the standard rate, unpaced headless
        given,     // --fps=N
        unpaced,   // --fps=max
    };
    Choice choice = Choice::standard;
    // The rate given last, or the standard one: also what a recording plays
    // at when the animation itself is unpaced.
    int perSecond = host::kDefaultFramesPerSecond;

    // Frames a second for the frame loop of a display a person watches, and
    // of a headless run, which has nobody to pace for; 0 for unpaced.
    int forDisplay() const { return choice == Choice::unpaced ? 0 : perSecond; }
    int forHeadless() const { return choice == Choice::given ? perSecond : 0; }
    // Not given: a display whose presenting waits for its refresh sets the
    // pace, a whole number of refreshes a frame.
    host::FollowRefresh follow() const {
        return choice == Choice::standard ? host::FollowRefresh::whereKnown
                                          : host::FollowRefresh::no;
    }
};

// The launcher's options: how the PC is presented, never what the program does.
struct Options {
    DisplayChoice display = DisplayChoice::automatic;
    FrameRate rate;
    bool keysGiven = false;
    std::vector<pc::KeyPress> keys;
    std::optional<long> frames;
    std::string screenshotPath;
    std::string recordPath;
    int scale = 0;  // 0: the host picks
    bool fullscreen = false;
    bool mute = false;
    host::window::Aspect aspect = host::window::Aspect::fourThree;
    host::Look look = host::Look::sharp;
    host::terminal::TerminalGraphics terminalGraphics = host::terminal::TerminalGraphics::automatic;
    bool help = false;
    bool version = false;
};

// Parses the command line; on a bad option or value, the one-line message.
host::Result<Options> parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace launcher
