#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/gif_recorder.hpp"
#include "pc/host.hpp"
#include "pc/vga.hpp"

namespace host {

// Paces the animation: one frame per period, never catching up in a burst
// after a stall.
class FramePacer {
  public:
    explicit FramePacer(int fps = 0);  // 0: unpaced
    void wait();
    bool paced() const { return period_.count() > 0; }

  private:
    std::chrono::steady_clock::duration period_{};
    std::chrono::steady_clock::time_point next_{};
    bool started_ = false;
};

struct RunSettings {
    std::optional<long> frames;  // after this frame the key poll sees a key
    int fps = 0;                 // 0: unpaced
    std::string screenshotPath;
};

// What every display shares: counting frames, the key press after
// --frames, pacing, the picture kept for --screenshot and the --record
// recording.
class HostBase : public pc::Host {
  public:
    explicit HostBase(RunSettings settings);

    void frameDone(pc::Pc& pc) override;

    long framesDrawn() const { return frames_; }

    // Records every frame from now on into an animated GIF that plays at
    // `fps`, whether or not the animation is paced.
    void recordTo(const std::string& path, int fps) {
        recorder_ = std::make_unique<GifRecorder>(path, fps);
    }

    // Writes what the run was asked to leave behind. Returns the problems,
    // one line each; empty when all went well.
    std::string writeOutputs();

    // After the run: gives the screen back (closes the window, restores the
    // terminal). Called once, before the launcher prints the final text.
    virtual void shutdown(pc::Pc&) {}

    // Whether this host showed the display to a person (so the final text
    // screen is worth repeating on the terminal).
    virtual bool showsDisplay() const { return false; }

  protected:
    // Shows the frame that has just been drawn.
    virtual void presentFrame(pc::Pc&) {}

    FramePacer pacer_;

  private:
    RunSettings settings_;
    long frames_ = 0;
    bool haveSnapshot_ = false;
    std::array<std::uint8_t, pc::kPictureBytes> snapshotPicture_{};
    std::array<pc::Rgb6, 256> snapshotPalette_{};
    std::unique_ptr<GifRecorder> recorder_;
};

// No display at all: the typed-ahead keys are the whole keyboard.
class HeadlessHost : public HostBase {
  public:
    using HostBase::HostBase;
    void pump(pc::Pc&) override {}
    bool waitForKey(pc::Pc& pc) override;
};

}  // namespace host
