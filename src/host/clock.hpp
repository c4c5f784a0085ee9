#pragma once
// The time a frame loop paces by, behind an interface so that pacing can be tested without waiting.

#include <chrono>

namespace host {

class Clock {
  public:
    using Time = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual Time now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    Time now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace host
