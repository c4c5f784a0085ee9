#pragma once
// The page as the PC's display and keyboard, a screen like the others.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/bell.hpp"
#include "host/crt_look.hpp"
#include "host/display_frame.hpp"
#include "host/screen.hpp"
#include "host/snapshot.hpp"
#include "pc/vga.hpp"

namespace host::web {

// The page as the PC's display and keyboard. The program runs as one
// thread of control on the browser's only thread; every wait (the pacing of
// the animation, the wait for a key) hands the browser its event loop back
// until it is over, so the page never freezes.
class WebScreen final : public Screen {
  public:
    explicit WebScreen(Look look);

    void present(pc::Pc& pc, Pacing) override;
    void waitForFrame(pc::Pc& pc, const FrameDue& due) override;
    void pump(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override;
    bool inputEnded() const override { return false; }
    std::optional<double> refreshRate() const override;

    // After the run: the last screen stays on the page, and the snapshot's
    // picture is offered when one was asked for.
    void finish(pc::Pc& pc, const Snapshot* screenshot);

  private:
    enum class Redraw { always, whenChanged };
    // What a picture shown is, for the page's count of frames a refresh:
    // the screen brought up to date, a frame of the animation, or one of
    // an animation paced by the refreshes (each of which then shows one).
    // (Numbered as page.js takes them.)
    enum class Shown { update = 0, frame = 1, frameByRefresh = 2 };
    void show(const pc::Vga& vga, Redraw redraw, Shown shown);
    double seconds() const;

    double start_ = 0;  // milliseconds of the page's clock
    double lastYield_ = 0;

    long frames_ = 0;
    double lastFrameEnd_ = -1;
    double programMs_ = 0;  // the program's own work between frames
    double presentMs_ = 0;

    Look look_;
    bool lookFellBack_ = false;  // said once that the page is too small for the look
    Frame frame_, shownFrame_;
    std::vector<pc::TextCell> shownText_;
    std::uint8_t shownMode_ = 0xFF;
    int shownCursorRow_ = -1, shownCursorColumn_ = -1;
    BellQueue bells_;
};

}  // namespace host::web
