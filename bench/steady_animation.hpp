#pragma once

#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

namespace bench {

inline constexpr int kStars = 1760;

// A PC in the middle of a full-count animation: set up as the program does,
// then run past the first frames' deep stars into the steady state. The
// frame is the program's (the fast path with Ext behind it), or with
// `extended` the one computed all in Ext.
template <typename Ext = numeric::DefaultExt>
struct SteadyAnimation {
    pc::Pc pc;
    runtime::Runtime rt{pc};
    app::StarTable stars;
    bool extended;
    explicit SteadyAnimation(bool extendedFrame = false) : extended(extendedFrame) {
        rt.setScreenMode(13);
        app::setUpAnimation<Ext>(rt, stars, kStars);
        for (int f = 0; f < 300; ++f) drawFrame();
    }
    SteadyAnimation(const SteadyAnimation&) = delete;
    SteadyAnimation& operator=(const SteadyAnimation&) = delete;
    void drawFrame() {
        if (extended)
            app::drawFrameExtended<Ext>(rt, stars, kStars - 1);
        else
            app::drawFrame<Ext>(rt, stars, kStars - 1);
    }
};

}  // namespace bench
