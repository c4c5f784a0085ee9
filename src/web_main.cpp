// The page's program: the address's options, then the starfield run after
// run, each on a fresh PC, for as long as the page is open.

#include <emscripten.h>

#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "host/web/web_host.hpp"
#include "launcher/options.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

EM_JS(void, starfield_ended, (int status), { StarfieldPage.ended(status); });
EM_JS(void, starfield_option_error, (const char* utf8), {
    StarfieldPage.optionError(UTF8ToString(utf8));
});
// Resolves when the visitor asks for another run.
EM_ASYNC_JS(void, starfield_wait_for_run_again, (), { await StarfieldPage.waitForRunAgain(); });

int main(int argc, char** argv) {
    const host::Result<launcher::Options> parsed =
        launcher::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        starfield_option_error(("starfield: " + parsed.error()).c_str());
        return 2;
    }
    const launcher::Options& options = *parsed;
    host::web::WebSettings settings;
    settings.frames = options.frames;
    settings.fps = options.unpaced ? 0 : options.fps;
    settings.screenshot = !options.screenshotPath.empty();

    for (;;) {
        host::web::WebHost host(settings);
        pc::Pc pc;
        // The page is the console: its keyboard is the input and its screen
        // the output, as on a PC with nothing redirected.
        pc.dos.stdinIsConsole = true;
        pc.dos.stdoutIsConsole = true;
        for (const pc::KeyPress& key : options.keys) pc.keyboard.press(key);
        pc.host = &host;

        runtime::Runtime runtime(pc);
        const int status = runtime.run(app::runStarfield);
        host.finish(pc, status);
        starfield_ended(status);
        starfield_wait_for_run_again();
    }
}
