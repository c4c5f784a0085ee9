#pragma once
// The one seam between the emulated PC and whatever shows it and feeds its keyboard.

namespace pc {

struct Pc;

// What the PC asks of whatever shows it and feeds its keyboard.
class Host {
  public:
    virtual ~Host() = default;

    // The key poll after each frame of the animation: the host's one chance to
    // present the frame, pace the animation and take in input.
    virtual void frameDone(Pc& pc) = 0;

    // A non-waiting look for input: moves pending key events into the
    // keyboard buffer.
    virtual void pump(Pc& pc) = 0;

    // Waits until the keyboard buffer holds a key, showing the display
    // meanwhile. False when no key can ever come (the typed-ahead keys of a
    // headless run are used up).
    virtual bool waitForKey(Pc& pc) = 0;

    // The user has asked to quit (closed the window). The run-time ends the
    // program at its next look at the keyboard.
    virtual bool quitRequested() const { return false; }
};

// A PC that nothing shows: no key ever comes but those already typed.
class NoHost final : public Host {
  public:
    void frameDone(Pc&) override {}
    void pump(Pc&) override {}
    bool waitForKey(Pc&) override { return false; }
};

}  // namespace pc
