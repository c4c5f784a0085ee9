#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/starfield.hpp"
#include "support/headless_loop.hpp"
#include "pc/pc.hpp"
#include "support/machine.hpp"

namespace testing_support {

struct ProgramRun {
    pc::Pc pc;
    int status = -1;
    long frames = 0;
    // The display as it stood when the line editor found no key left.
    std::optional<pc::Vga> whenKeysRanOut;
};

// The headless frame loop, keeping the screen of the moment its keys run out.
class WatchingHost : public pc::Host {
  public:
    WatchingHost(std::optional<long> frames, ProgramRun& run) : headless_(frames), run_(run) {}
    void frameDone(pc::Pc& pc) override { headless_.loop.frameDone(pc); }
    void pump(pc::Pc& pc) override { headless_.loop.pump(pc); }
    bool waitForKey(pc::Pc& pc) override {
        const bool key = headless_.loop.waitForKey(pc);
        if (!key && !run_.whenKeysRanOut) run_.whenKeysRanOut = pc.vga;
        return key;
    }
    long framesDrawn() const { return headless_.loop.framesDrawn(); }

  private:
    HeadlessLoop headless_;
    ProgramRun& run_;
};

// Runs the whole program headless with typed-ahead keys, the screen as the
// console, and standard output collected.
inline std::unique_ptr<ProgramRun> runWithKeys(std::string_view keys,
                                               std::optional<long> frames = std::nullopt,
                                               bool stdoutIsConsole = true) {
    auto run = std::make_unique<ProgramRun>();
    run->pc.dos.stdoutIsConsole = stdoutIsConsole;
    typeKeys(run->pc, keys);
    WatchingHost headless(frames, *run);
    run->pc.attach(headless);
    runtime::Runtime rt(run->pc);
    run->status = rt.run(app::runStarfield);
    run->frames = headless.framesDrawn();
    run->pc.detach();
    return run;
}

}  // namespace testing_support
