#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_base.hpp"
#include "host/terminal/capabilities.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/terminal/output_queue.hpp"
#include "host/terminal/screen_layout.hpp"
#include "host/terminal/terminal_device.hpp"
#include "host/terminal/terminal_settings.hpp"

namespace host::terminal {

// The PC shown inside a terminal, its keyboard fed from the terminal's keys.
class TerminalHost : public HostBase {
  public:
    TerminalHost(RunSettings settings, std::unique_ptr<TerminalDevice> device,
                 Capabilities capabilities, KeyDecoder decoder, Dialect dialect,
                 std::vector<pc::KeyPress> earlyKeys);
    ~TerminalHost() override;

    void pump(pc::Pc& pc) override;
    bool waitForKey(pc::Pc& pc) override;
    bool quitRequested() const override { return hungUp_; }
    void shutdown(pc::Pc& pc) override;
    bool showsDisplay() const override { return true; }

    // Shows the display as it stands and waits until the terminal has taken
    // all of it. False when that took longer than the time given.
    bool showNow(pc::Pc& pc, int milliseconds);

    // The bell stays silent (--mute).
    void mute() { muted_ = true; }

  protected:
    void presentFrame(pc::Pc& pc) override;
    void waitForNextFrame(pc::Pc& pc) override;

  private:
    struct Shown {
        Screen screen;
        bool valid = false;
        bool imageShown = false;
        std::optional<Box> imageBox;
        std::array<std::uint8_t, pc::kPictureBytes> picture{};
        std::array<pc::Rgb6, 256> palette{};
    };

    std::string enterBytes() const;
    std::string leaveBytes() const;
    void readInput(pc::Pc& pc);
    void handleNotes();
    void suspend();
    // Sends what changed since the last frame; nothing while the terminal
    // is still busy with earlier output.
    void present(pc::Pc& pc);
    int pollTimeout() const;
    // Until the terminal has something to say or can take more (or a
    // signal has left a note); a negative time waits without limit.
    void waitForTerminal(std::chrono::steady_clock::duration timeout, bool forOutput);
    void waitForTerminal(int timeoutMs, bool forOutput);
    // Nothing of the last frame is still to be written, and the terminal has
    // answered for it.
    bool readyForFrame() const;

    std::unique_ptr<TerminalDevice> device_;
    Capabilities capabilities_;
    KeyDecoder decoder_;
    OutputQueue output_;
    ScreenLayout layout_;
    Shown shown_;
    TerminalSize size_;
    std::vector<pc::KeyPress> earlyKeys_;
    std::string lastTextPublished_;
    ColourDepth shownDepth_ = ColourDepth::direct;
    std::chrono::steady_clock::time_point lastInput_{};
    unsigned bellsRung_ = 0;
    bool muted_ = false;
    int unanswered_ = 0;  // frames sent whose answer has not come back
    std::chrono::steady_clock::time_point askedAt_{};
    bool behind_ = false;  // a picture is waiting for the terminal
    bool hungUp_ = false;
    bool suspendRequested_ = false;
    bool retakePending_ = false;
    bool released_ = false;
    Dialect dialect_;
};

// The terminal host on the controlling terminal, or why there is none to use.
Result<std::unique_ptr<HostBase>> createTerminalHost(const TerminalSettings& terminal,
                                                     const RunSettings& settings);

// The same on a terminal named by its path (a pseudo-terminal in tests).
Result<std::unique_ptr<TerminalHost>> createTerminalHostOn(const std::string& path,
                                                           const TerminalSettings& terminal,
                                                           const RunSettings& settings);

}  // namespace host::terminal
