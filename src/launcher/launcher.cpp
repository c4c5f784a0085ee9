#include "launcher/launcher.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "app/starfield.hpp"
#include "host/host_base.hpp"
#include "host/options.hpp"
#include "pc/pc.hpp"
#include "runtime/lifecycle/lifecycle.hpp"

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
    if (options.display == DisplayChoice::window || options.display == DisplayChoice::terminal) {
        std::fprintf(stderr, "starfield: --display=%s is not available in this build\n",
                     options.display == DisplayChoice::window ? "window" : "terminal");
        return 2;
    }

    std::signal(SIGPIPE, SIG_IGN);

    pc::Pc pc;
    // Nothing shows the display, so text meant for it would be lost: standard
    // output gets it all. The keyboard is whatever --keys typed ahead.
    pc.dos.stdinIsConsole = options.keysGiven;
    pc.dos.stdoutIsConsole = false;
    auto reader = std::make_shared<StdinReader>();
    pc.dos.readStdin = [reader] { return reader->next(); };
    pc.dos.stdoutSink = [](std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); };
    for (char** e = environment; e && *e; ++e) pc.dos.environment.emplace_back(*e);
    for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);

    RunSettings settings;
    settings.frames = options.frames;
    settings.fps = options.fpsGiven && !options.unpaced ? options.fps : 0;
    settings.screenshotPath = options.screenshotPath;
    HeadlessHost headless(settings);
    pc.host = &headless;

    const int status = runtime::runProgram(pc, app::runStarfield);
    if (const std::string problems = headless.writeOutputs(); !problems.empty()) {
        std::fprintf(stderr, "starfield: %s", problems.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace launcher
