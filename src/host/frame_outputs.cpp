/*
 * Gathers the files a run was asked for, feeds them from the frame loop and reports at the end
 * what could not be written. The requests come first, then attachTo hooks them to the loop, and
 * finish is for after the last frame. The stop-signal gate is made only along with a recording.
 */
#include "host/frame_outputs.hpp"

#include "host/png_writer.hpp"
#include "host/stop_signals.hpp"

namespace host {

StopSignalGate::StopSignalGate(StopHold hold) {
    if (hold == StopHold::always) holdStopSignalsForFrames();
}

void StopSignalGate::frameDrawn(const pc::Vga&) {
    throwIfStopSignalArrived();
    holdStopSignalsForFrames();
}

void StopSignalGate::keyboardLooked() {
    throwIfStopSignalArrived();
}

void FrameOutputs::screenshotTo(std::string path) {
    screenshotPath_ = std::move(path);
}

void FrameOutputs::recordTo(const std::string& path, int fps) {
    recording_ = std::make_unique<Recording>(path, fps);
    // A signal to stop a recording run ends it between two frames, so that
    // the recording can still be finished.
    gate_ = std::make_unique<StopSignalGate>(StopHold::fromFirstFrame);
}

void FrameOutputs::attachTo(FrameLoop& loop) {
    if (recording_) {
        // Observers are told in the order attached, so a signal that has arrived throws here
        // before the recorder starts on that frame.
        loop.attach(*gate_);
        loop.attach(*recording_);
    }
    if (!screenshotPath_.empty()) loop.attach(snapshot_);
}

Result<void> FrameOutputs::finish() {
    std::string problems;
    const auto note = [&problems](const std::string& problem) {
        problems += (problems.empty() ? "" : "\n") + problem;
    };
    if (!screenshotPath_.empty()) {
        if (!snapshot_.taken())
            note("no frame was drawn, so no screenshot was written");
        else if (const Result<void> written =
                     writeIndexedPng(screenshotPath_, snapshot_.picture(), snapshot_.palette());
                 !written)
            note(written.error());
    }
    // Runs even when the screenshot failed; two problems are joined by a newline into one error.
    if (recording_)
        if (const Result<void> finished = recording_->recorder.finish(); !finished)
            note(finished.error());
    if (!problems.empty()) return failure(problems);
    return {};
}

}  // namespace host
