#include "launcher/screen_choice.hpp"

#include <memory>

#include "host/headless_screen.hpp"
#include "host/session.hpp"
#include "host/terminal/terminal_host.hpp"
#include "host/window/window_host.hpp"
#include "launcher/standard_streams.hpp"

namespace launcher {

using host::failure;

host::Result<ChosenScreen> openScreen(const Options& options) {
    const DisplayChoice choice = options.display;
    if (choice == DisplayChoice::window ||
        (choice == DisplayChoice::automatic && host::GraphicalSession::current().exists())) {
        const host::window::WindowSettings window{options.scale, options.fullscreen, options.aspect,
                                                  options.mute};
        auto opened = host::window::openWindow(
            window, [](const host::Error& problem) { printError(problem.message); });
        if (opened) return ChosenScreen{std::move(opened).value(), ScreenKind::window};
        if (choice == DisplayChoice::window)
            return failure("cannot open a window: " + opened.error());
    }
    if (choice == DisplayChoice::terminal ||
        (choice == DisplayChoice::automatic && host::controllingTerminalExists())) {
        const host::terminal::TerminalSettings terminal{options.terminalGraphics, options.mute};
        auto opened = host::terminal::openTerminal(terminal);
        if (opened) return ChosenScreen{std::move(opened).value(), ScreenKind::terminal};
        if (choice == DisplayChoice::terminal)
            return failure("cannot use the terminal: " + opened.error());
    }
    return ChosenScreen{host::OpenScreen::of(std::make_unique<host::HeadlessScreen>()),
                        ScreenKind::headless};
}

}  // namespace launcher
