#pragma once
// --screenshot, --record and the stop-signal gate, attached to a frame loop.

#include <memory>
#include <string>
#include <vector>

#include "host/frame_loop.hpp"
#include "host/gif_recorder.hpp"
#include "host/result.hpp"
#include "host/snapshot.hpp"

namespace host {

// When a stop signal (SIGINT, SIGTERM, SIGHUP) is held for the loop to act on.
enum class StopHold {
    fromFirstFrame,  // a recording: from the first recorded frame on
    always,          // a window or a terminal: from the start, so the screen is given back first
};

// Turns a stop signal that has arrived into a StopSignal thrown out of the
// frame loop, between two frames or at a look at the keyboard, so that the
// run ends through the launcher like any other ending. The handlers are
// installed before any screen (installStopSignals), whose own then hand
// the signals on to them.
class StopSignalGate final : public FrameObserver {
  public:
    explicit StopSignalGate(StopHold hold);
    void frameDrawn(const pc::Vga&) override;
    void keyboardLooked() override;
};

// The files the run was asked for, each fed from the frames.
class FrameOutputs {
  public:
    // The picture after the last frame, as an indexed PNG.
    void screenshotTo(std::string path);
    // Every frame from now on, into an animated GIF that plays at `fps`
    // whether or not the animation is paced.
    void recordTo(const std::string& path, int fps);

    void attachTo(FrameLoop& loop);

    // Writes what is still to be written; the error has a line for each
    // thing that could not be.
    Result<void> finish();

  private:
    // Feeds the recorder, which keeps the file open across frames.
    class Recording final : public FrameObserver {
      public:
        Recording(const std::string& path, int fps) : recorder(path, fps) {}
        void frameDrawn(const pc::Vga& vga) override {
            recorder.addFrame(vga.picture, vga.palette);
        }
        GifRecorder recorder;
    };

    std::string screenshotPath_;
    Snapshot snapshot_;
    std::unique_ptr<StopSignalGate> gate_;
    std::unique_ptr<Recording> recording_;
};

}  // namespace host
