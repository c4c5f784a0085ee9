/*
 * Turns queued beeps into square-wave samples and plays them through an SDL audio device.
 * Beeper::ring opens the device on first need, adds to the BeepSound and unpauses; SDL then pulls
 * samples through callback, and settle pauses again once none are left. The callback runs on SDL's
 * audio thread, so ring and settle touch the sound under the device lock.
 */
#include "host/window/beeper.hpp"

#include <algorithm>

#include "host/window/quiet_standard_error.hpp"

namespace host::window {

// Adding 32 rounds to the nearest sample: 48000 Hz gives 23250.
BeepSound::BeepSound(int sampleRate)
    : rate_(sampleRate), samplesPerBeep_((long{sampleRate} * 31 + 32) / 64) {}

void BeepSound::add(unsigned beeps) {
    waiting_ = std::min(kMostWaiting, waiting_ + beeps);
}

void BeepSound::fill(std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (waiting_ == 0) {
            std::fill(out + i, out + count, std::int16_t{0});
            return;
        }
        // The number of half periods of the timer's output gone by at this
        // sample; the output starts high.
        const long long halves = static_cast<long long>(position_) * kTimerHz * 2 /
                                 (static_cast<long long>(kDivisor) * rate_);
        // Even halves are high: at 48000 Hz samples 0 to 26 are high and 27 is the first low one.
        // Counting from the beep's start keeps rounding from adding up.
        out[i] = (halves & 1) ? static_cast<std::int16_t>(-kAmplitude) : kAmplitude;
        if (++position_ == samplesPerBeep_) {
            position_ = 0;
            --waiting_;
        }
    }
}

Beeper::~Beeper() {
    close();
}

// Clearing the handles makes a second call harmless, and failed_ stops a later ring from reopening
// the device.
void Beeper::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    subsystem_ = false;
    playing_ = false;
    failed_ = true;
}

bool Beeper::open() {
    if (device_) return true;
    if (muted_ || failed_) return false;
    failed_ = true;  // one try only: no device now is no device for this run
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Beeper::callback;
    want.userdata = this;
    // The device may choose its own rate, so the sound is made from have.freq. It opens paused, so
    // the callback cannot run before sound_ exists.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) return false;
    sound_ = std::make_unique<BeepSound>(have.freq);
    failed_ = false;
    return true;
}

void Beeper::ring(unsigned beeps) {
    if (beeps == 0 || !open()) return;
    SDL_LockAudioDevice(device_);
    sound_->add(beeps);
    SDL_UnlockAudioDevice(device_);
    if (!playing_) SDL_PauseAudioDevice(device_, 0);
    playing_ = true;
}

void Beeper::settle() {
    if (!playing_) return;
    SDL_LockAudioDevice(device_);
    const bool idle = sound_->idle();
    SDL_UnlockAudioDevice(device_);
    if (!idle) return;
    SDL_PauseAudioDevice(device_, 1);
    playing_ = false;
}

void Beeper::callback(void* self, Uint8* stream, int bytes) {
    auto* beeper = static_cast<Beeper*>(self);
    beeper->sound_->fill(reinterpret_cast<std::int16_t*>(stream),
                         static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

}  // namespace host::window
