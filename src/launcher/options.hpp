#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/result.hpp"
#include "host/terminal/terminal_settings.hpp"
#include "host/window/window_settings.hpp"
#include "pc/keyboard_bios.hpp"

namespace launcher {

enum class DisplayChoice { automatic, window, terminal, none };

// The launcher's options: how the PC is presented, never what the program does.
struct Options {
    DisplayChoice display = DisplayChoice::automatic;
    int fps = 70;
    bool fpsGiven = false;
    bool unpaced = false;  // --fps=max
    bool keysGiven = false;
    std::vector<pc::KeyPress> keys;
    std::optional<long> frames;
    std::string screenshotPath;
    std::string recordPath;
    int scale = 0;  // 0: the host picks
    bool fullscreen = false;
    bool mute = false;
    host::window::Aspect aspect = host::window::Aspect::fourThree;
    host::terminal::TerminalGraphics terminalGraphics = host::terminal::TerminalGraphics::automatic;
    bool help = false;
    bool version = false;
};

// Parses the command line; on a bad option or value, the one-line message.
host::Result<Options> parseOptions(const std::vector<std::string>& args);

std::string usageText();

}  // namespace launcher
