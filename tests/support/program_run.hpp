#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/starfield.hpp"
#include "host/host_base.hpp"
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

// The headless host, keeping the screen of the moment its keys run out.
class WatchingHost : public host::HeadlessHost {
  public:
    WatchingHost(host::RunSettings settings, ProgramRun& run) : HeadlessHost(settings), run_(run) {}
    bool waitForKey(pc::Pc& pc) override {
        const bool key = HeadlessHost::waitForKey(pc);
        if (!key && !run_.whenKeysRanOut) run_.whenKeysRanOut = pc.vga;
        return key;
    }

  private:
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
    WatchingHost headless(host::RunSettings{frames, 0, {}}, *run);
    run->pc.host = &headless;
    runtime::Runtime rt(run->pc);
    run->status = rt.run(app::runStarfield);
    run->frames = headless.framesDrawn();
    run->pc.host = nullptr;
    return run;
}

}  // namespace testing_support
