#pragma once
// The terminal host: the PC's screen and keyboard inside a terminal, and how it is opened.

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/bell.hpp"
#include "host/screen.hpp"
#include "host/terminal/capabilities.hpp"
#include "host/terminal/key_decoder.hpp"
#include "host/terminal/link_pacer.hpp"
#include "host/terminal/output_queue.hpp"
#include "host/terminal/probe.hpp"
#include "host/terminal/screen_layout.hpp"
#include "host/terminal/terminal_device.hpp"
#include "host/terminal/terminal_settings.hpp"

namespace host::terminal {

// The PC shown inside a terminal, its keyboard fed from the terminal's keys.
class TerminalHost final : public host::Screen, public RunEnd {
  public:
    // On a terminal already taken and asked its questions.
    TerminalHost(std::unique_ptr<TerminalDevice> device, ProbeResult probed);
    ~TerminalHost() override;

    void present(pc::Pc& pc, Pacing) override { present(pc); }
    // Until the next frame is due, the terminal gets what it can take as soon
    // as it can take it, and the newest picture goes out the moment the
    // terminal is ready for it.
    void waitForFrame(pc::Pc& pc, const FrameDue& due) override;
    void pump(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override;
    bool inputEnded() const override { return hungUp_ || released_; }
    bool quitRequested() const override { return hungUp_; }

    void shutdown(pc::Pc& pc) override;
    bool showsDisplay() const override { return true; }
    std::string lastTextScreen(const pc::Vga& vga) const override;
    // The terminal hung up (SIGHUP ignored, or not sent): the same end at
    // the prompt and during the animation.
    std::optional<Error> displayLoss() const override;

    // Shows the display as it stands and waits until the terminal has taken
    // all of it. False when that took longer than the time given.
    bool showNow(pc::Pc& pc, int milliseconds);

    // The bell stays silent (--mute).
    void mute() { muted_ = true; }

  private:
    struct Shown {
        CellScreen screen;
        bool valid = false;
        bool imageShown = false;
        std::optional<Box> imageBox;
        std::array<std::uint8_t, pc::kPictureBytes> picture{};
        std::array<pc::Rgb6, 256> palette{};
    };

    std::string enterBytes() const;
    std::string leaveBytes() const;
    void readInput(pc::Pc& pc);
    // Reads all that has come; a sequence left incomplete past the link's
    // quiet time counts as it stands.
    void takeInput(std::vector<TerminalInput>& items);
    void noteReply(std::string_view reply);
    // The status report, asked when an answer is overdue.
    void askStatus();
    void checkLink();
    // Until every question that went out is answered or known lost, within
    // what the link measured. Keys that come meanwhile go to `keys`.
    void drainAnswers(std::vector<pc::KeyPress>* keys);
    void discardOutput();
    // Whether the terminal is no longer ours to write to.
    bool givenBack();
    void publishTextScreen(const pc::Pc& pc);
    void handleNotes();
    void suspend();
    // Sends what changed since the last frame; nothing while the terminal
    // is still busy with earlier output.
    void present(pc::Pc& pc);
    int pollTimeout() const;
    // Whether a wait also ends once a stop signal is held for the launcher.
    // A wait without limit must: the launcher only learns of the signal
    // when the wait returns. The last answers' wait must not, or it would
    // spin for as long as they take.
    enum class HeldStop { wakes, waitsPast };
    // Until the terminal has something to say or can take more (or a
    // signal has left a note); a negative time waits without limit.
    void waitForTerminal(std::chrono::steady_clock::duration timeout, bool forOutput,
                         HeldStop heldStop = HeldStop::waitsPast);
    void waitForTerminal(int timeoutMs, bool forOutput, HeldStop heldStop = HeldStop::waitsPast);
    // Nothing of the last frame is still to be written, and the terminal has
    // answered for it.
    bool readyForFrame() const;

    std::unique_ptr<TerminalDevice> device_;
    Capabilities capabilities_;
    KeyDecoder decoder_;  // also knows the terminal's dialect
    OutputQueue output_;
    LinkPacer pacer_;
    ScreenLayout layout_;
    Shown shown_;
    TerminalSize size_;
    std::vector<pc::KeyPress> earlyKeys_;
    std::string lastTextPublished_;
    unsigned textScreensSeen_ = 0;
    ColourDepth shownDepth_ = ColourDepth::direct;
    std::chrono::steady_clock::time_point lastInput_{};
    BellQueue bells_;
    bool muted_ = false;
    bool behind_ = false;  // a picture is waiting for the terminal
    bool hungUp_ = false;
    bool suspendRequested_ = false;
    bool retakePending_ = false;
    bool released_ = false;
};

// The terminal host on the controlling terminal, or why there is none to use.
Result<OpenScreen> openTerminal(const TerminalSettings& terminal);

// The same on a terminal named by its path (a pseudo-terminal in tests).
Result<std::unique_ptr<TerminalHost>> openTerminalAt(const std::string& path,
                                                     const TerminalSettings& terminal);

}  // namespace host::terminal
