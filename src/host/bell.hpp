#pragma once
// How many of the program's bells a screen sounds: the rule every screen keeps for a burst of them.

#include <algorithm>
#include <chrono>

#include "host/clock.hpp"
#include "pc/vga.hpp"

namespace host {

// The PC speaker sounds a bell for 31/64 of a second, one after another. A
// burst of bells (a held key at a full line) would otherwise go on sounding
// long after the key is let go: the original stopped the program while it
// beeped, so its keyboard could never get that far ahead. So at most four
// wait, the one sounding included, and the rest are dropped.
class BellQueue {
  public:
    static constexpr unsigned kMostWaiting = 4;
    static constexpr auto kBellLength = std::chrono::microseconds(484375);  // 31/64 s

    // Whether the display has rung since the last take: a screen whose clock
    // is costly to read (the page's) reads it only then.
    bool rang(const pc::Vga& vga) const { return vga.bells != seen_; }

    // The bells the display has rung since the last call that are to be
    // sounded now.
    unsigned take(const pc::Vga& vga, Clock::Time now) {
        const unsigned rung = vga.bells - seen_;
        seen_ = vga.bells;
        if (rung == 0) return 0;
        if (queueEnd_ < now) queueEnd_ = now;
        const auto left = queueEnd_ - now;
        const auto waiting =
            static_cast<unsigned>((left + kBellLength - Clock::Duration(1)) / kBellLength);
        const unsigned taken = std::min(rung, kMostWaiting - std::min(waiting, kMostWaiting));
        queueEnd_ += taken * std::chrono::duration_cast<Clock::Duration>(kBellLength);
        return taken;
    }

  private:
    unsigned seen_ = 0;
    Clock::Time queueEnd_{};
};

}  // namespace host
