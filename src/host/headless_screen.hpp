#pragma once
// No display at all: the typed-ahead keys are the whole keyboard.

#include "host/screen.hpp"

namespace host {

class HeadlessScreen : public Screen, public RunEnd {
  public:
    void present(pc::Pc&, Pacing) override {}
    void waitForFrame(pc::Pc& pc, const FrameDue& due) override;
    void pump(pc::Pc&) override {}
    void idle(pc::Pc&) override {}
    bool inputEnded() const override { return true; }
};

}  // namespace host
