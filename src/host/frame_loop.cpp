#include "host/frame_loop.hpp"

#include <cmath>

#include "pc/key_table.hpp"
#include "pc/pc.hpp"

namespace host {

int refreshesPerFrame(double refreshesPerSecond) {
    int best = 1;
    const auto miss = [&](int k) {
        return std::abs(refreshesPerSecond / k - kDefaultFramesPerSecond);
    };
    // The misses fall until R/k passes the standard rate, then grow.
    for (int k = 2; refreshesPerSecond / (k - 1) > kDefaultFramesPerSecond; ++k)
        if (miss(k) < miss(best)) best = k;
    return best;
}

FramePacer::FramePacer(int fps) {
    if (fps > 0)
        period_ =
            std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(1.0 / fps));
}

std::optional<Clock::Time> FramePacer::nextDeadline(const Clock& clock) {
    if (pacing() == Pacing::unpaced) return std::nullopt;
    const Clock::Time now = clock.now();
    if (!started_ || now > next_ + period_) {
        // A stalled animation (a window being dragged, a slow terminal)
        // resumes at its pace rather than racing through the frames it missed.
        started_ = true;
        next_ = now + period_;
        return std::nullopt;
    }
    const Clock::Time due = next_;
    next_ += period_;
    return due;
}

FrameLoop::FrameLoop(Screen& screen, const LoopSettings& settings, const Clock& clock)
    : screen_(screen), settings_(settings), clock_(clock), pacer_(settings.fps) {}

void FrameLoop::frameDone(pc::Pc& pc) {
    for (FrameObserver* observer : observers_) observer->frameDrawn(pc.vga);
    ++frames_;
    const std::optional<double> refresh =
        settings_.follow == FollowRefresh::whereKnown ? screen_.refreshRate() : std::nullopt;
    if (refresh && *refresh > 0) {
        // The display's refresh is the clock: presenting waits for it.
        refreshes_ = refreshesPerFrame(*refresh);
        screen_.present(pc, Pacing::byRefresh);
        screen_.waitForFrame(pc, FrameDue{std::nullopt, Pacing::byRefresh, refreshes_});
    } else {
        refreshes_ = 0;
        screen_.present(pc, pacer_.pacing());
        screen_.waitForFrame(pc, FrameDue{pacer_.nextDeadline(clock_), pacer_.pacing()});
    }
    pump(pc);
    // Any key with a character ends the animation; Space is the one a
    // person would press.
    if (settings_.frames && frames_ == *settings_.frames)
        pc.keyboard.press(*pc::biosKeyFor(pc::KeyStroke{pc::PhysicalKey::space, {}, ' '}));
}

void FrameLoop::pump(pc::Pc& pc) {
    for (FrameObserver* observer : observers_) observer->keyboardLooked();
    screen_.pump(pc);
}

bool FrameLoop::waitForKey(pc::Pc& pc) {
    for (;;) {
        pump(pc);
        if (pc.keyboard.hasKey()) return true;
        if (screen_.inputEnded()) return false;
        // The run-time then sees the request and ends the program.
        if (screen_.quitRequested()) return true;
        screen_.idle(pc);
    }
}

}  // namespace host
