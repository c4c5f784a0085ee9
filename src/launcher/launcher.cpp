#include "launcher/launcher.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/starfield.hpp"
#include "host/final_screen.hpp"
#include "host/host_base.hpp"
#include "launcher/options.hpp"
#include "pc/pc.hpp"
#include "runtime/lifecycle/lifecycle.hpp"

#if STARFIELD_WITH_WINDOW
#include "host/window/window_host.hpp"
#endif
#if STARFIELD_WITH_TERMINAL
#include "host/terminal/terminal_host.hpp"
#endif

#ifndef STARFIELD_VERSION
#define STARFIELD_VERSION "dev"
#endif

namespace launcher {
namespace {

using namespace host;

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe: the output has nowhere to go
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Standard input read in blocks but handed out byte by byte.
struct StdinReader {
    char buffer[4096];
    ssize_t size = 0;
    ssize_t position = 0;
    bool ended = false;

    std::optional<unsigned char> next() {
        while (position == size) {
            if (ended) return std::nullopt;
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended = true;
                return std::nullopt;
            }
            size = n;
            position = 0;
        }
        return static_cast<unsigned char>(buffer[position++]);
    }
};

// Standard input carries data for the program (a pipe, a file, a socket), as
// opposed to a terminal or a device such as /dev/null, which is what a program
// started from a desktop gets and which should leave the keyboard in charge.
bool stdinIsRedirectedData() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool graphicalSession() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool controllingTerminal() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The host for the chosen display; for auto the first that can be had.
std::unique_ptr<HostBase> makeHost(const Options& options, const RunSettings& settings,
                                   std::string& error) {
    const DisplayChoice choice = options.display;
    [[maybe_unused]] std::string whyNot;
#if STARFIELD_WITH_WINDOW
    if (choice == DisplayChoice::window ||
        (choice == DisplayChoice::automatic && graphicalSession())) {
        const window::WindowSettings window{options.scale, options.fullscreen, options.aspect};
        if (auto h = window::createWindowHost(window, settings, whyNot)) return h;
        if (choice == DisplayChoice::window) {
            error = "cannot open a window: " + whyNot;
            return nullptr;
        }
    }
#else
    if (choice == DisplayChoice::window) {
        error = "--display=window is not available in this build";
        return nullptr;
    }
    (void)graphicalSession;
#endif
#if STARFIELD_WITH_TERMINAL
    if (choice == DisplayChoice::terminal ||
        (choice == DisplayChoice::automatic && controllingTerminal())) {
        const terminal::TerminalSettings terminal{options.terminalGraphics};
        if (auto h = terminal::createTerminalHost(terminal, settings, whyNot)) return h;
        if (choice == DisplayChoice::terminal) {
            error = "cannot use the terminal: " + whyNot;
            return nullptr;
        }
    }
#else
    if (choice == DisplayChoice::terminal) {
        error = "--display=terminal is not available in this build";
        return nullptr;
    }
    (void)controllingTerminal;
#endif
    // Headless runs as fast as they can unless --fps asks otherwise.
    RunSettings headless = settings;
    headless.fps = options.fpsGiven && !options.unpaced ? options.fps : 0;
    return std::make_unique<HeadlessHost>(headless);
}

}  // namespace

int launch(const std::vector<std::string>& args, char** environment) {
    auto parsed = parseOptions(args);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "starfield: %s\n", error->c_str());
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("starfield %s\n", STARFIELD_VERSION);
        return 0;
    }

    std::signal(SIGPIPE, SIG_IGN);

    RunSettings settings;
    settings.frames = options.frames;
    settings.fps = options.unpaced ? 0 : options.fps;
    settings.screenshotPath = options.screenshotPath;
    std::string error;
    std::unique_ptr<HostBase> host = makeHost(options, settings, error);
    if (!host) {
        std::fprintf(stderr, "starfield: %s\n", error.c_str());
        return 2;
    }
    if (!options.recordPath.empty()) host->recordTo(options.recordPath, options.fps);

    pc::Pc pc;
    if (host->showsDisplay()) {
        pc.dos.stdinIsConsole = options.keysGiven || !stdinIsRedirectedData();
        pc.dos.stdoutIsConsole = ::isatty(STDOUT_FILENO);
    } else {
        // Nothing shows the display, so text meant for it would be lost:
        // standard output gets it all. The keyboard is whatever --keys typed.
        pc.dos.stdinIsConsole = options.keysGiven;
        pc.dos.stdoutIsConsole = false;
    }
    auto reader = std::make_shared<StdinReader>();
    pc.dos.readStdin = [reader] { return reader->next(); };
    pc.dos.stdoutSink = [](std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); };
    for (char** e = environment; e && *e; ++e) pc.dos.environment.emplace_back(*e);
    for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);
    pc.host = host.get();

    const int status = runtime::runProgram(pc, app::runStarfield);
    host->shutdown(pc);
    // The last text stayed on the original's screen; this one has just gone
    // away, so it is repeated where the program was started.
    if (host->showsDisplay() && pc.dos.stdoutIsConsole)
        writeAll(STDOUT_FILENO, finalScreenText(pc.vga));
    if (const std::string problems = host->writeOutputs(); !problems.empty()) {
        std::fprintf(stderr, "starfield: %s", problems.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace launcher
