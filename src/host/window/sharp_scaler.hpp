#pragma once
// The frame scaled to the window by the processor: whole multiples, then a smooth reduction.

#include <cstdint>
#include <vector>

#include "host/display_frame.hpp"
#include "host/window/layout.hpp"

namespace host::window {

// The layout's two steps done by the processor, for renderers without a
// graphics processor behind them: the frame enlarged by whole multiples
// with hard edges to the step size, then reduced to the shown size by
// linear filtering, in one pass. `out` gets the shown size's pixels, rows
// `pitch` pixels apart.
class SharpScaler {
  public:
    void scale(const Frame& frame, const Layout& layout, std::uint32_t* out, int pitch) {
        scaleRows(frame, layout, out, pitch, 0, layout.shown.height - 1);
    }

    // The shown rows [first, last] that frame rows [frameFirst, frameLast]
    // reach: all that needs scaling again when only those changed.
    struct Rows {
        int first = 0, last = -1;
    };
    Rows rowsReached(const Frame& frame, const Layout& layout, int frameFirst, int frameLast);

    // Shown rows [first, last] alone; `out` is where row `first` goes.
    void scaleRows(const Frame& frame, const Layout& layout, std::uint32_t* out, int pitch,
                   int first, int last);

  private:
    void prepare(const Frame& frame, const Layout& layout);

    struct Tap {
        int first, second;     // source pixels
        std::uint32_t weight;  // of the second, 0..256
    };
    static void taps(std::vector<Tap>& out, int shown, int step, int source);

    int frameWidth_ = 0, frameHeight_ = 0, shownWidth_ = 0, shownHeight_ = 0, stepWidth_ = 0,
        stepHeight_ = 0;
    std::vector<Tap> columns_, rows_;
    bool columnsExact_ = false;
    std::vector<std::uint32_t> spread_;  // each source row widened to the shown width
};

}  // namespace host::window
