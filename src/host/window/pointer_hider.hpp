#pragma once
// The pointer over the window: shown while it moves, hidden once it rests or in full screen.

#include <chrono>
#include <optional>

namespace host::window {

class PointerHider {
  public:
    using WallClock = std::chrono::steady_clock;
    static constexpr auto kRest = std::chrono::seconds(1);

    // The pointer hidden from the start, as if it had rested already.
    void start(bool fullscreen);
    // At every movement of the pointer.
    void moved(bool fullscreen);
    // Shows or hides the pointer as it should be now.
    void update(bool fullscreen);
    // When the pointer is next due to hide; none while it is hidden.
    std::optional<WallClock::time_point> hideDue() const;

  private:
    WallClock::time_point moved_{};
    bool shown_ = true;
};

}  // namespace host::window
