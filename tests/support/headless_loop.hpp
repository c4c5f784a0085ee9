#pragma once
// A headless screen and frame loop for tests that run the program and look at what each frame
// presented.

#include <functional>
#include <optional>

#include "host/frame_loop.hpp"
#include "host/headless_screen.hpp"
#include "pc/pc.hpp"

namespace testing_support {

// Lets a test see each frame as the screen is asked to present it.
class WatchedScreen : public host::HeadlessScreen {
  public:
    std::function<void(const pc::Pc&)> onPresent;
    void present(pc::Pc& pc, host::Pacing) override {
        if (onPresent) onPresent(pc);
    }
};

struct HeadlessLoop {
    explicit HeadlessLoop(std::optional<long> frames = std::nullopt)
        : loop(screen, {frames, 0}, clock) {}

    WatchedScreen screen;
    host::SteadyClock clock;
    host::FrameLoop loop;
};

}  // namespace testing_support
