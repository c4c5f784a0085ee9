#pragma once
// What every way of showing the PC gives: the frame loop's side and the launcher's end of run.

#include <memory>
#include <optional>
#include <string>

#include "host/clock.hpp"
#include "host/result.hpp"
#include "pc/vga.hpp"

namespace pc {
struct Pc;
}

namespace host {

enum class Pacing {
    paced,      // by the clock: a frame a period
    unpaced,    // as fast as the machine goes
    byRefresh,  // by the display's refreshes: every frame is shown, for `refreshes` of them
};

// When the next frame of the animation is due: no deadline means at once
// (unpaced, the first frame, or after a stall, which is never caught up).
struct FrameDue {
    std::optional<Clock::Time> deadline;
    Pacing pacing = Pacing::unpaced;
    int refreshes = 0;  // by the display: the frame shown stays for this many refreshes
};

// A display and keyboard as the frame loop drives them.
class Screen {
  public:
    virtual ~Screen() = default;

    // Shows the frame that has just been drawn.
    virtual void present(pc::Pc& pc, Pacing pacing) = 0;
    // Spends the time until the next frame is due, taking input meanwhile.
    virtual void waitForFrame(pc::Pc& pc, const FrameDue& due) = 0;
    // Moves the input that has come into the keyboard buffer; never waits.
    virtual void pump(pc::Pc& pc) = 0;
    // With no key waiting: shows the display as it stands and sleeps until
    // input may have come or the display's look changes (a cursor's blink).
    virtual void idle(pc::Pc& pc) = 0;

    // No key can ever come again (the terminal has gone, the typed-ahead
    // keys are used up).
    virtual bool inputEnded() const = 0;
    // The user has asked to quit (closed the window).
    virtual bool quitRequested() const { return false; }
    // The display's refreshes a second where showing a frame waits for the
    // refresh (vsync, a page's animation frames); none elsewhere, or while
    // nothing is on show.
    virtual std::optional<double> refreshRate() const { return std::nullopt; }
};

// What the launcher asks of a screen once the program has ended.
class RunEnd {
  public:
    virtual ~RunEnd() = default;

    // Gives the screen back (closes the window, restores the terminal).
    // Called once, before the launcher prints the final text.
    virtual void shutdown(pc::Pc&) {}

    // Whether a person saw the display (so the final text screen is worth
    // repeating on the terminal the program was started from).
    virtual bool showsDisplay() const { return false; }

    // For a program started without a terminal: puts the end screen on show
    // to stay until the user is done with it. True when the launcher should
    // then wait for a key.
    virtual bool keepEndScreen(pc::Pc&) { return false; }

    // The last text screen shown, as lines for the terminal the program was
    // started from.
    virtual std::string lastTextScreen(const pc::Vga& vga) const;

    // Why the display went away during the run, if it did.
    virtual std::optional<Error> displayLoss() const { return std::nullopt; }
};

// A screen as the launcher holds it: the screen, and its end-of-run side.
struct OpenScreen {
    std::unique_ptr<Screen> screen;
    RunEnd* end = nullptr;

    template <class Both>
    static OpenScreen of(std::unique_ptr<Both> both) {
        RunEnd* end = both.get();
        return OpenScreen{std::move(both), end};
    }
};

}  // namespace host
