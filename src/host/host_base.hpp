#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gif_recorder.hpp"
#include "host/result.hpp"
#include "pc/host.hpp"
#include "pc/vga.hpp"

namespace host {

// Paces the animation: one frame per period, never catching up in a burst
// after a stall.
class FramePacer {
  public:
    explicit FramePacer(int fps = 0);  // 0: unpaced
    void wait();
    // The time the next frame is due, for a caller with more to do than
    // sleep until then; none when unpaced or starting afresh after a stall.
    std::optional<std::chrono::steady_clock::time_point> nextDeadline();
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

    // Writes what the run was asked to leave behind; the error has a line
    // for each thing that could not be written.
    Result<void> writeOutputs();

    // Where the problems go that do not end the run (a screenshot the window
    // could not save); those met before there was a place are sent now.
    void reportProblemsTo(std::function<void(const Error&)> report);

    // After the run: gives the screen back (closes the window, restores the
    // terminal). Called once, before the launcher prints the final text.
    virtual void shutdown(pc::Pc&) {}

    // Whether this host showed the display to a person (so the final text
    // screen is worth repeating on the terminal).
    virtual bool showsDisplay() const { return false; }

    // After the run, for a program started without a terminal: keeps the
    // last screen on show until the user is done with it.
    virtual void holdEndScreen(pc::Pc&) {}

    // The last text screen shown, as lines for the terminal the program was
    // started from (see finalScreenText).
    virtual std::string lastTextScreen(const pc::Vga& vga) const;

    // Why the display was lost during the run (the window's X server went
    // away, say), if it was.
    virtual Result<void> displayKept() const { return {}; }

  protected:
    // Shows the frame that has just been drawn.
    virtual void presentFrame(pc::Pc&) {}
    // The time between that and the next frame.
    virtual void waitForNextFrame(pc::Pc&) { pacer_.wait(); }

    void reportProblem(const Error& error);

    FramePacer pacer_;

  private:
    RunSettings settings_;
    long frames_ = 0;
    bool haveSnapshot_ = false;
    std::array<std::uint8_t, pc::kPictureBytes> snapshotPicture_{};
    std::array<pc::Rgb6, 256> snapshotPalette_{};
    std::unique_ptr<GifRecorder> recorder_;
    std::function<void(const Error&)> report_;
    std::vector<Error> unreported_;
};

// No display at all: the typed-ahead keys are the whole keyboard.
class HeadlessHost : public HostBase {
  public:
    using HostBase::HostBase;
    void pump(pc::Pc&) override {}
    bool waitForKey(pc::Pc& pc) override;
};

}  // namespace host
