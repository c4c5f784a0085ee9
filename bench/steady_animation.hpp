#pragma once

#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

namespace bench {

inline constexpr int kStars = 1760;

// A PC in the middle of a full-count animation: set up as the program does,
// then run past the first frames' deep stars into the steady state.
template <typename Ext = numeric::DefaultExt>
struct SteadyAnimation {
    pc::Pc pc;
    runtime::Runtime rt{pc};
    app::StarTable stars;
    SteadyAnimation() {
        rt.setScreenMode(13);
        app::allocateStars(rt, stars, kStars - 1);
        for (app::Integer i = 0; i < kStars; ++i) {
            app::spawn<Ext>(rt, stars, i);
            app::setInitialDepth<Ext>(stars, i);
        }
        app::writePaletteRamp<Ext>(rt, kStars);
        for (int f = 0; f < 300; ++f) drawFrame();
    }
    SteadyAnimation(const SteadyAnimation&) = delete;
    SteadyAnimation& operator=(const SteadyAnimation&) = delete;
    void drawFrame() { app::drawFrame<Ext>(rt, stars, kStars - 1); }
};

}  // namespace bench
