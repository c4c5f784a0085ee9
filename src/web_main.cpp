// The page's program: the address's options, then the starfield run after
// run, each on a fresh PC, for as long as the page is open.

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "host/frame_loop.hpp"
#include "host/snapshot.hpp"
#include "host/web/web_host.hpp"
#include "launcher/address_options.hpp"
#include "launcher/exit_status.hpp"
#include "launcher/options.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

EM_JS(void, starfield_ended, (int status), { StarfieldPage.ended(status); });
EM_JS(void, starfield_option_error, (const char* utf8),
      { StarfieldPage.optionError(UTF8ToString(utf8)); });
EM_JS(void, starfield_set_mute, (int mute), { StarfieldPage.setMute(Boolean(mute)); });
// Resolves when the visitor asks for another run.
EM_ASYNC_JS(void, starfield_wait_for_run_again, (), { await StarfieldPage.waitForRunAgain(); });

namespace {

// The address's options, or the launcher's one-line message for them.
host::Result<launcher::Options> addressOptions(const std::vector<std::string>& pairs) {
    const auto args = launcher::addressArguments(pairs);
    if (!args) return host::failure(args.error());
    return launcher::parseOptions(*args);
}

}  // namespace

// The page hands the address's options over as name=value words.
int main(int argc, char** argv) {
    const host::Result<launcher::Options> parsed =
        addressOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        starfield_option_error(("starfield: " + parsed.error()).c_str());
        return launcher::exit_status::badOption;
    }
    const launcher::Options& options = *parsed;
    starfield_set_mute(options.mute ? 1 : 0);
    const host::LoopSettings settings{options.frames, options.rate.forDisplay(),
                                      options.rate.follow()};
    const host::SteadyClock clock;

    for (;;) {
        host::web::WebScreen screen(options.look);
        host::FrameLoop loop(screen, settings, clock);
        std::optional<host::Snapshot> screenshot;
        if (!options.screenshotPath.empty()) loop.attach(screenshot.emplace());
        pc::Pc pc;
        // The page is the console: its keyboard is the input and its screen
        // the output, as on a PC with nothing redirected.
        pc.dos.stdinIsConsole = true;
        pc.dos.stdoutIsConsole = true;
        for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);
        pc.attach(loop);

        runtime::Runtime runtime(pc);
        const int status = runtime.run(app::runStarfield);
        screen.finish(pc, screenshot ? &*screenshot : nullptr);
        starfield_ended(status);
        starfield_wait_for_run_again();
    }
}
