#pragma once

#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "runtime/display/display.hpp"
#include "runtime/machine.hpp"
#include "runtime/random/random.hpp"

namespace bench {

inline constexpr int kStars = 1760;

// A PC in the middle of a full-count animation: set up as the program does,
// then run past the first frames' deep stars into the steady state.
struct SteadyAnimation {
    pc::Pc pc;
    app::StarTable stars;
    SteadyAnimation() {
        runtime::attachMachine(&pc);
        runtime::setRandomState(runtime::kRandomStartState);
        runtime::setScreenMode(13);
        app::allocateStars(stars, kStars - 1);
        for (app::Integer i = 0; i < kStars; ++i) {
            app::spawn(stars, i);
            app::setInitialDepth(stars, i);
        }
        app::writePaletteRamp(kStars);
        for (int f = 0; f < 300; ++f) drawFrame();
    }
    ~SteadyAnimation() { runtime::attachMachine(nullptr); }
    SteadyAnimation(const SteadyAnimation&) = delete;
    SteadyAnimation& operator=(const SteadyAnimation&) = delete;
    void drawFrame() { app::drawFrame(stars, kStars - 1); }
};

}  // namespace bench
