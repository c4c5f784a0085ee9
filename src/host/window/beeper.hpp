#pragma once
// The PC speaker's beep through SDL's audio, a square wave of the timer's tone.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/bell.hpp"

namespace host::window {

// The PC speaker's beep as samples: the BIOS sets the timer to 1,193,182 /
// 1331 Hz (about 896 Hz), a square wave, and sounds it for 31/64 of a second.
// Beeps play one after another; the next starts when the last has finished,
// with the timer started afresh as the BIOS does.
class BeepSound {
  public:
    static constexpr long kTimerHz = 1'193'182;
    static constexpr long kDivisor = 1331;
    static constexpr std::int16_t kAmplitude = 6000;  // about a fifth of full scale
    // The cap every screen keeps; the sound holds to it too, since the
    // device may play more slowly than the clock says.
    static constexpr unsigned kMostWaiting = BellQueue::kMostWaiting;

    explicit BeepSound(int sampleRate);

    // Adds beeps after those waiting, as many as there is room for.
    void add(unsigned beeps);
    // The next `count` samples; silence once no beep is left.
    void fill(std::int16_t* out, std::size_t count);
    bool idle() const { return waiting_ == 0; }
    long samplesPerBeep() const { return samplesPerBeep_; }

  private:
    long rate_;
    long samplesPerBeep_;
    unsigned waiting_ = 0;  // the one sounding included
    long position_ = 0;     // samples into the one sounding
};

// The beep through SDL's audio, opened at the first beep. Without an audio
// device, or muted, it stays silent and says nothing.
class Beeper {
  public:
    explicit Beeper(bool muted) : muted_(muted) {}
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // Queues beeps; never waits for them to sound.
    void ring(unsigned beeps);
    // Lets the device rest once every beep is out.
    void settle();
    // Before SDL itself is shut down.
    void close();

  private:
    bool open();
    static void callback(void* self, Uint8* stream, int bytes);

    bool muted_;
    bool failed_ = false;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    bool playing_ = false;
    std::unique_ptr<BeepSound> sound_;  // made once the device's rate is known
};

}  // namespace host::window
