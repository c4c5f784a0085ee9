#include "launcher/launcher.hpp"

#include <csignal>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "app/starfield.hpp"
#include "host/frame_loop.hpp"
#include "host/frame_outputs.hpp"
#include "host/message_text.hpp"
#include "host/stop_signals.hpp"
#include "launcher/exit_status.hpp"
#include "launcher/options.hpp"
#include "launcher/screen_choice.hpp"
#include "launcher/standard_streams.hpp"
#include "launcher/started_from.hpp"
#include "launcher/version.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

namespace launcher {
namespace {

// How the run ends when not through the program's own ending.
struct Interruption {
    std::optional<int> signal;  // ends the process as this signal would
    std::string problem;        // a failed standard stream: status 1

    bool happened() const { return signal || !problem.empty(); }
    bool streamsFailed() const { return signal == SIGPIPE || !problem.empty(); }

    // Runs one step of the run, unless an earlier one was interrupted.
    template <class Step>
    void guard(Step&& step) {
        if (!happened()) attempt(step);
    }
    // Runs a step that is still worth taking after a stop signal.
    template <class Step>
    void guardUnlessStreamsFailed(Step&& step) {
        if (!streamsFailed()) attempt(step);
    }

  private:
    template <class Step>
    void attempt(Step& step) {
        try {
            step();
        } catch (const ReaderGone&) {
            signal = SIGPIPE;
        } catch (const StreamFailure& failure) {
            problem = failure.message;
        } catch (const host::StopSignal& stop) {
            if (!signal) signal = stop.number;
        }
    }
};

// The PC's DOS as the launcher found the process: which standard streams
// are the console, and where the others lead.
void connectDos(pc::Dos& dos, const Options& options, const StartedFrom& started, bool displayShown,
                char** environment) {
    if (displayShown) {
        dos.stdinIsConsole = options.keysGiven || !started.stdinIsData;
        // A program started from a desktop has no terminal; whatever its
        // standard output is (/dev/null, the journal, a log file), nobody
        // reads it as the screen, so the display is where all its text goes.
        dos.stdoutIsConsole = !started.terminal || started.stdoutIsThatTerminal;
    } else {
        // Nothing shows the display, so text meant for it would be lost:
        // standard output gets it all. The keyboard is whatever --keys typed.
        dos.stdinIsConsole = options.keysGiven;
        dos.stdoutIsConsole = false;
    }
    auto reader = std::make_shared<StdinReader>();
    dos.readStdin = [reader] { return reader->next(); };
    dos.stdoutSink = [](std::string_view bytes) { writeStandardOutput(bytes); };
    for (char** e = environment; e && *e; ++e) dos.environment.emplace_back(*e);
}

int launchUnguarded(const std::vector<std::string>& args, char** environment) {
    const host::Result<Options> parsed = parseOptions(args);
    if (!parsed) {
        printError(parsed.error());
        return exit_status::badOption;
    }
    const Options& options = *parsed;
    if (options.help || options.version) {
        const std::string text = options.help ? usageText() : "starfield " + versionText() + "\n";
        try {
            writeStandardOutput(text);
        } catch (const StreamFailure& failure) {
            printError(failure.message);
            return exit_status::streamFailed;
        }
        return 0;
    }

    std::signal(SIGPIPE, SIG_IGN);
    // Before the screens, whose own handlers then hand these on.
    host::installStopSignals();

    host::Result<ChosenScreen> chosen = openScreen(options);
    if (!chosen) {
        printError(chosen.error());
        return exit_status::noDisplay;
    }
    const host::OpenScreen open = std::move(chosen->open);
    host::RunEnd& end = *open.end;
    const bool headless = chosen->kind == ScreenKind::headless;

    const host::SteadyClock clock;
    const int fps = headless ? options.rate.forHeadless() : options.rate.forDisplay();
    host::FrameLoop loop(
        *open.screen,
        {options.frames, fps, headless ? host::FollowRefresh::no : options.rate.follow()}, clock);
    // A stop signal ends a window's or a terminal's run through the
    // launcher, at the next look at the keyboard: the window closes, the
    // terminal takes in the answers still on their way before it is given
    // back, and the terminal the program was started from gets the last text.
    std::optional<host::StopSignalGate> screenGate;
    if (chosen->kind != ScreenKind::headless)
        loop.attach(screenGate.emplace(host::StopHold::always));
    host::FrameOutputs outputs;
    if (!options.screenshotPath.empty()) outputs.screenshotTo(options.screenshotPath);
    if (!options.recordPath.empty()) outputs.recordTo(options.recordPath, options.rate.perSecond);
    outputs.attachTo(loop);

    pc::Pc pc;
    const StartedFrom started = StartedFrom::current();
    connectDos(pc.dos, options, started, end.showsDisplay(), environment);
    for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);
    pc.attach(loop);

    runtime::Runtime runtime(pc);
    int status = 0;
    Interruption interruption;
    interruption.guard([&] { status = runtime.run(app::runStarfield); });
    // The last text stayed on the original's screen. Without a terminal to
    // repeat it on, the window keeps it until the user is done with it.
    if (!started.terminal)
        interruption.guard([&] {
            if (end.keepEndScreen(pc)) loop.waitForKey(pc);
        });
    const std::optional<host::Error> loss = end.displayLoss();
    end.shutdown(pc);
    pc.detach();
    // The screen has just gone away, so its text is repeated where the
    // program was started.
    if (started.terminal && end.showsDisplay() && pc.dos.stdoutIsConsole)
        interruption.guardUnlessStreamsFailed(
            [&] { writeStandardOutput(end.lastTextScreen(pc.vga)); });
    if (loss) {
        printError(loss->message);
        status = exit_status::displayLost;
    }
    // Whatever ended the run, what it recorded so far is finished.
    const host::Result<void> written = outputs.finish();
    if (!written) printError(written.error());
    // A stop signal held after the last frame (during the program's own
    // ending, the terminal's last wait, the files' writing) ends it all the
    // same.
    if (!interruption.signal)
        if (const int held = host::takeArrivedStopSignal(); held != 0) interruption.signal = held;
    if (interruption.signal) host::endWithSignal(*interruption.signal);
    // A lost terminal takes its standard output with it: the loss is the
    // one status.
    if (!interruption.problem.empty() && !loss) {
        printError(interruption.problem);
        return exit_status::streamFailed;
    }
    if (!written) return status == 0 ? exit_status::streamFailed : status;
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
    // The screens have given the display back on the way out; one line says
    // why the program stops.
    for (char& c : what)
        if (c == '\n') c = ' ';
    printError("internal error: " + host::shownInMessage(what));
    return exit_status::internalError;
}

int launch(const std::vector<std::string>& args, char** environment) {
    return reportEscapes([&] { return launchUnguarded(args, environment); });
}

}  // namespace launcher
