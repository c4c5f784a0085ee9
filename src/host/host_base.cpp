/*
 * Takes each drawn frame through a fixed path: count, keep for the screenshot, record, show, wait,
 * then pump the keys. FramePacer sets the rhythm of the wait, and writeOutputs turns the kept
 * picture and the recording into files after the run. Problems met before a reporter is set are
 * queued for it.
 */
#include "host/host_base.hpp"

#include <thread>

#include "host/final_screen.hpp"
#include "host/png_writer.hpp"
#include "host/stop_signals.hpp"
#include "pc/pc.hpp"

namespace host {

FramePacer::FramePacer(int fps) {
    // Zero or less leaves the period at zero, which means unpaced; 70 gives about 14.3 ms.
    if (fps > 0)
        period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / fps));
}

void FramePacer::wait() {
    if (const auto deadline = nextDeadline()) std::this_thread::sleep_until(*deadline);
}

std::optional<std::chrono::steady_clock::time_point> FramePacer::nextDeadline() {
    if (!paced()) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    // With a 10 ms period and a frame due at 100, arriving at 108 returns 100 and sets 110 next,
    // so the sleep ends at once. Arriving at 111 starts afresh, with 121 next.
    if (!started_ || now > next_ + period_) {
        // First frame, or fallen behind by more than a frame: start afresh.
        started_ = true;
        next_ = now + period_;
        return std::nullopt;
    }
    const auto due = next_;
    // Counted from the due time, not from now, so small delays do not add up.
    next_ += period_;
    return due;
}

HostBase::HostBase(RunSettings settings) : pacer_(settings.fps), settings_(std::move(settings)) {}

void HostBase::frameDone(pc::Pc& pc) {
    // A signal to stop a recording run ends it here, between two frames, so
    // that the recording can still be finished.
    if (recorder_) throwIfStopSignalArrived();
    ++frames_;
    if (!settings_.screenshotPath.empty()) {
        // Overwritten by every frame, so the last one drawn remains.
        snapshotPicture_ = pc.vga.picture;
        snapshotPalette_ = pc.vga.palette;
        haveSnapshot_ = true;
    }
    if (recorder_) {
        recorder_->addFrame(pc.vga.picture, pc.vga.palette);
        holdStopSignalsForFrames();
    }
    presentFrame(pc);
    waitForNextFrame(pc);
    pump(pc);
    // Equality presses the key once; the count is at least 1 here, so a setting of 0 never
    // matches.
    if (settings_.frames && frames_ == *settings_.frames)
        pc.keyboard.press(pc::KeyPress{' ', 0x39});
}

Result<void> HostBase::writeOutputs() {
    std::string problems;
    const auto note = [&problems](const std::string& problem) {
        problems += (problems.empty() ? "" : "\n") + problem;
    };
    if (!settings_.screenshotPath.empty()) {
        if (!haveSnapshot_)
            note("no frame was drawn, so no screenshot was written");
        else if (const Result<void> written =
                     writeIndexedPng(settings_.screenshotPath, snapshotPicture_, snapshotPalette_);
                 !written)
            note(written.error());
    }
    if (recorder_)
        if (const Result<void> finished = recorder_->finish(); !finished) note(finished.error());
    if (!problems.empty()) return failure(problems);
    return {};
}

void HostBase::reportProblemsTo(std::function<void(const Error&)> report) {
    report_ = std::move(report);
    // Sent in the order they were met, then cleared so none is told twice.
    for (const Error& error : unreported_) report_(error);
    unreported_.clear();
}

void HostBase::reportProblem(const Error& error) {
    if (report_)
        report_(error);
    else
        unreported_.push_back(error);
}

std::string HostBase::lastTextScreen(const pc::Vga& vga) const {
    return finalScreenText(vga);
}

bool HeadlessHost::waitForKey(pc::Pc& pc) {
    // Returns at once instead of blocking, as no further key can arrive.
    return pc.keyboard.hasKey();
}

}  // namespace host
