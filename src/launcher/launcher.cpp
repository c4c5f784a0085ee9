#include "launcher/launcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "app/starfield.hpp"
#include "host/host_base.hpp"
#include "host/stop_signals.hpp"
#include "host/terminal/terminal_host.hpp"
#include "host/window/window_host.hpp"
#include "launcher/options.hpp"
#include "launcher/version.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

namespace launcher {
namespace {

using namespace host;

// Standard output or input failed under the program. That is not the
// program's to report: the run ends, and the launcher says what happened.
struct StreamFailure {
    std::string message;
};
// The reader of standard output went away (a closed pipe): the run ends as
// the signal for it ends any program.
struct ReaderGone {};

void writeStandardOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            if (errno == EPIPE) throw ReaderGone{};
            throw StreamFailure{std::string("standard output: ") + std::strerror(errno)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The one place that tells the user what went wrong: each line of the
// message on standard error, after the program's name.
void printError(std::string_view message) {
    std::string_view rest = message;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        std::fprintf(stderr, "starfield: %.*s\n", static_cast<int>(line.size()), line.data());
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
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
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) {  // a descriptor left non-blocking by whoever passed it
                    pollfd p{STDIN_FILENO, POLLIN, 0};
                    ::poll(&p, 1, -1);
                    continue;
                }
                // A directory, a descriptor open for writing only: not the
                // end of the input, which the program would report as such.
                throw StreamFailure{std::string("standard input: ") + std::strerror(errno)};
            }
            if (n == 0) {
                ended = true;
                return std::nullopt;
            }
            size = n;
            position = 0;
        }
        return static_cast<unsigned char>(buffer[position++]);
    }
};

// How the run ends when not through the program's own ending.
struct Interruption {
    std::optional<int> signal;  // ends the process as this signal would
    std::string problem;        // a failed standard stream: status 1

    bool happened() const { return signal || !problem.empty(); }

    // Runs one step of the run, unless an earlier one was interrupted.
    template <class Step>
    void guard(Step&& step) {
        if (happened()) return;
        try {
            step();
        } catch (const ReaderGone&) {
            signal = SIGPIPE;
        } catch (const StreamFailure& failure) {
            problem = failure.message;
        } catch (const StopSignal& stop) {
            signal = stop.number;
        }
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

// Standard output is the terminal the program was started from (not a file,
// a pipe, or some other terminal): the terminal of this session.
bool stdoutIsControllingTerminal() {
    if (!::isatty(STDOUT_FILENO)) return false;
    const pid_t session = ::tcgetsid(STDOUT_FILENO);
    return session != -1 && session == ::getsid(0);
}

// Statuses of the launcher's own (the program's are 0 and error numbers).
constexpr int kBadOption = 2;
constexpr int kDisplayLost = 3;
constexpr int kNoDisplay = 255;

// The host for the chosen display; for auto the first that can be had.
Result<std::unique_ptr<HostBase>> makeHost(const Options& options, const RunSettings& settings) {
    const DisplayChoice choice = options.display;
    if (choice == DisplayChoice::window ||
        (choice == DisplayChoice::automatic && graphicalSession())) {
        const window::WindowSettings window{options.scale, options.fullscreen, options.aspect,
                                            options.mute};
        auto host = window::createWindowHost(window, settings);
        if (host) return host;
        if (choice == DisplayChoice::window)
            return failure("cannot open a window: " + host.error());
    }
    if (choice == DisplayChoice::terminal ||
        (choice == DisplayChoice::automatic && controllingTerminal())) {
        const terminal::TerminalSettings terminal{options.terminalGraphics, options.mute};
        auto host = terminal::createTerminalHost(terminal, settings);
        if (host) return host;
        if (choice == DisplayChoice::terminal)
            return failure("cannot use the terminal: " + host.error());
    }
    // Headless runs as fast as they can unless --fps asks otherwise.
    RunSettings headless = settings;
    headless.fps = options.fpsGiven && !options.unpaced ? options.fps : 0;
    return std::unique_ptr<HostBase>(std::make_unique<HeadlessHost>(headless));
}

int launchUnguarded(const std::vector<std::string>& args, char** environment) {
    const Result<Options> parsed = parseOptions(args);
    if (!parsed) {
        printError(parsed.error());
        return kBadOption;
    }
    const Options& options = *parsed;
    if (options.help || options.version) {
        const std::string text = options.help ? usageText() : "starfield " + versionText() + "\n";
        try {
            writeStandardOutput(text);
        } catch (const StreamFailure& failure) {
            printError(failure.message);
            return 1;
        }
        return 0;
    }

    std::signal(SIGPIPE, SIG_IGN);
    // Before the hosts, whose own handlers then hand these on.
    if (!options.recordPath.empty()) installStopSignals();

    RunSettings settings;
    settings.frames = options.frames;
    settings.fps = options.unpaced ? 0 : options.fps;
    settings.screenshotPath = options.screenshotPath;
    Result<std::unique_ptr<HostBase>> made = makeHost(options, settings);
    if (!made) {
        printError(made.error());
        return kNoDisplay;
    }
    const std::unique_ptr<HostBase> host = std::move(made).value();
    host->reportProblemsTo([](const Error& problem) { printError(problem.message); });
    if (!options.recordPath.empty()) host->recordTo(options.recordPath, options.fps);

    pc::Pc pc;
    // A program started from a desktop has no terminal; whatever its
    // standard output is (/dev/null, the journal, a log file), nobody reads
    // it as the screen, so the window is where all its text goes.
    const bool fromTerminal = controllingTerminal();
    if (host->showsDisplay()) {
        pc.dos.stdinIsConsole = options.keysGiven || !stdinIsRedirectedData();
        pc.dos.stdoutIsConsole = !fromTerminal || stdoutIsControllingTerminal();
    } else {
        // Nothing shows the display, so text meant for it would be lost:
        // standard output gets it all. The keyboard is whatever --keys typed.
        pc.dos.stdinIsConsole = options.keysGiven;
        pc.dos.stdoutIsConsole = false;
    }
    auto reader = std::make_shared<StdinReader>();
    pc.dos.readStdin = [reader] { return reader->next(); };
    pc.dos.stdoutSink = [](std::string_view bytes) { writeStandardOutput(bytes); };
    for (char** e = environment; e && *e; ++e) pc.dos.environment.emplace_back(*e);
    for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);
    pc.host = host.get();

    runtime::Runtime runtime(pc);
    int status = 0;
    Interruption interruption;
    interruption.guard([&] { status = runtime.run(app::runStarfield); });
    // The last text stayed on the original's screen. Without a terminal to
    // repeat it on, the window keeps it until the user is done with it.
    if (!fromTerminal && !interruption.happened()) host->holdEndScreen(pc);
    const Result<void> kept = host->displayKept();
    host->shutdown(pc);
    // The screen has just gone away, so its text is repeated where the
    // program was started.
    if (fromTerminal && host->showsDisplay() && pc.dos.stdoutIsConsole)
        interruption.guard([&] { writeStandardOutput(host->lastTextScreen(pc.vga)); });
    if (!kept) {
        printError(kept.error());
        status = kDisplayLost;
    }
    // Whatever ended the run, what it recorded so far is finished.
    const Result<void> written = host->writeOutputs();
    if (!written) printError(written.error());
    if (interruption.signal) endWithSignal(*interruption.signal);
    if (!interruption.problem.empty()) {
        printError(interruption.problem);
        return 1;
    }
    if (!written) return status == 0 ? 1 : status;
    return status;
}

}  // namespace

int reportEscapes(const std::function<int()>& run) {
    std::string what;
    try {
        return run();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    // The hosts have given the display back on the way out; one line says
    // why the program stops.
    for (char& c : what)
        if (c == '\n') c = ' ';
    printError("internal error: " + what);
    return 255;
}

int launch(const std::vector<std::string>& args, char** environment) {
    return reportEscapes([&] { return launchUnguarded(args, environment); });
}

}  // namespace launcher
