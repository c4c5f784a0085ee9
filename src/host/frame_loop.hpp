#pragma once
// The frame loop every screen shares: frames, the --frames key, observers, pacing.

#include <optional>
#include <vector>

#include "host/clock.hpp"
#include "host/screen.hpp"
#include "pc/host.hpp"

namespace host {

// The animation's rate when nothing else is asked: the mode-13 refresh of
// the original's monitor, one frame a refresh.
inline constexpr int kDefaultFramesPerSecond = 70;

// How many refreshes of a display of `refreshesPerSecond` each frame stays
// on show: the whole number that brings the animation's rate nearest the
// standard one, the faster of two as near. Every frame then stays on show
// equally long, where a rate that is not a whole fraction of the display's
// would show some frames a refresh longer than others.
int refreshesPerFrame(double refreshesPerSecond);

// One frame per period, never catching up in a burst after a stall.
class FramePacer {
  public:
    explicit FramePacer(int fps);  // 0: unpaced
    // When the frame after the one just drawn is due; none when unpaced or
    // starting afresh (the first frame, or more than a frame behind). The
    // clock is read only when paced: on the page a read is a call out of
    // the program.
    std::optional<Clock::Time> nextDeadline(const Clock& clock);
    Pacing pacing() const { return period_.count() > 0 ? Pacing::paced : Pacing::unpaced; }

  private:
    Clock::Duration period_{};
    Clock::Time next_{};
    bool started_ = false;
};

// Something attached to the loop that sees every frame as it is drawn (a
// screenshot, a recording) or every look at the keyboard (a stop signal's
// gate).
class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void frameDrawn(const pc::Vga&) {}
    virtual void keyboardLooked() {}
};

// Whether the animation follows the display's refresh where the screen has one.
enum class FollowRefresh { no, whereKnown };

struct LoopSettings {
    std::optional<long> frames;  // after this frame the key poll sees a key
    int fps = 0;                 // 0: unpaced; the rate where no refresh is followed
    FollowRefresh follow = FollowRefresh::no;
};

// The PC's host for any screen: counts frames, hands each frame to the
// attached observers and the screen, paces, and waits for keys through the
// screen.
class FrameLoop final : public pc::Host {
  public:
    FrameLoop(Screen& screen, const LoopSettings& settings, const Clock& clock);

    // Observers are told in the order attached; they must outlive the loop's use.
    void attach(FrameObserver& observer) { observers_.push_back(&observer); }

    void frameDone(pc::Pc& pc) override;
    void pump(pc::Pc& pc) override;
    bool waitForKey(pc::Pc& pc) override;
    bool quitRequested() const override { return screen_.quitRequested(); }

    long framesDrawn() const { return frames_; }
    // The refreshes the last frame stays on show for; 0 when it was paced
    // by the clock (or not at all).
    int refreshesPerLastFrame() const { return refreshes_; }

  private:
    Screen& screen_;
    LoopSettings settings_;
    const Clock& clock_;
    FramePacer pacer_;
    long frames_ = 0;
    int refreshes_ = 0;
    std::vector<FrameObserver*> observers_;
};

}  // namespace host
