/*
 * Turns the display option into an open screen, trying a window, then the controlling terminal,
 * then a headless screen. A display asked for by name either opens or fails with its reason; only
 * the automatic choice moves on to the next. Both openers exist in every build, and one compiled
 * out returns an error, so openScreen needs no build conditions of its own.
 */
#include "launcher/screen_choice.hpp"

#include <memory>

#include "host/headless_screen.hpp"
#include "host/session.hpp"
#include "launcher/standard_streams.hpp"
#if STARFIELD_HAVE_TERMINAL
#include "host/terminal/terminal_host.hpp"
#endif
#if STARFIELD_HAVE_WINDOW
#include "launcher/window_loader.hpp"
#endif

namespace launcher {
namespace {

using host::failure;

host::Result<host::OpenScreen> openWindow(const Options& options) {
#if STARFIELD_HAVE_WINDOW
    const host::Result<const host::window::WindowModule*> module = loadWindowModule();
    if (!module) return failure(module.error());
    const host::window::WindowSettings window{options.scale, options.fullscreen, options.aspect,
                                              options.mute, options.look};
    return (*module)->open(window, [](const host::Error& problem) { printError(problem.message); });
#else
    (void)options;
    return failure("this build of starfield has no window");
#endif
}

host::Result<host::OpenScreen> openTerminal(const Options& options) {
#if STARFIELD_HAVE_TERMINAL
    return host::terminal::openTerminal({options.terminalGraphics, options.mute});
#else
    (void)options;
    return failure("this build of starfield has no terminal display");
#endif
}

}  // namespace

host::Result<ChosenScreen> openScreen(const Options& options) {
    const DisplayChoice choice = options.display;
    // Automatic tries a window only inside a graphical session, so elsewhere it goes on to the
    // terminal test with no window error printed.
    if (choice == DisplayChoice::window ||
        (choice == DisplayChoice::automatic && host::GraphicalSession::current().exists())) {
        auto opened = openWindow(options);
        if (opened) return ChosenScreen{std::move(opened).value(), ScreenKind::window};
        if (choice == DisplayChoice::window)
            return failure("cannot open a window: " + opened.error());
        // A graphical session was there and yet no window came: say why
        // now, before the terminal takes the screen, or the user is left
        // to wonder where the window went.
        const bool terminalFollows = host::controllingTerminalExists();
        printError("cannot open a window: " + opened.error() +
                   (terminalFollows ? "; using the terminal" : "; running without a display"));
    }
    if (choice == DisplayChoice::terminal ||
        (choice == DisplayChoice::automatic && host::controllingTerminalExists())) {
        auto opened = openTerminal(options);
        if (opened) return ChosenScreen{std::move(opened).value(), ScreenKind::terminal};
        // Under automatic, a terminal that fails to open is passed over without a message and the
        // run goes headless.
        if (choice == DisplayChoice::terminal)
            return failure("cannot use the terminal: " + opened.error());
    }
    // Reached with none, which skips both tests above, or when automatic could open nothing; this
    // last step has no failure path.
    return ChosenScreen{host::OpenScreen::of(std::make_unique<host::HeadlessScreen>()),
                        ScreenKind::headless};
}

}  // namespace launcher
