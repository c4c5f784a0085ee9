/*
 * Measures the speaker's beep from its samples. The BeepSound tests fill buffers directly, while
 * the BeeperThroughSdl tests let a Beeper play into a file and read the samples back from there.
 * Both use toneIn for pitch and length, and runsOf to catch any level other than silence or full
 * amplitude. The fixture sets SDL's environment variables before a test creates its Beeper,
 * because SDL takes the driver and the file name from them.
 */
#include "host/window/beeper.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using host::window::Beeper;
using host::window::BeepSound;

// Runs of equal sign in the samples: {level, length} each.
struct SignRun {
    std::int16_t level;
    long length;
};
std::vector<SignRun> runsOf(const std::vector<std::int16_t>& samples) {
    std::vector<SignRun> runs;
    for (const std::int16_t s : samples) {
        // A run ends when the value changes, even if the sign stays: 5, 5, 7 gives {5, 2} and {7,
        // 1}.
        if (runs.empty() || runs.back().level != s)
            runs.push_back({s, 1});
        else
            ++runs.back().length;
    }
    return runs;
}

// The tone's frequency from its sign changes, and how long it lasts.
struct Tone {
    // Stays 0 when the level changes fewer than two times, as there is then no span to measure.
    double hz = 0;
    long samples = 0;  // from its start to its end
    long start = -1;
};
Tone toneIn(const std::vector<std::int16_t>& samples, int rate) {
    Tone tone;
    long first = -1, last = -1, changes = 0, firstChange = -1, lastChange = -1;
    for (long i = 0; i < static_cast<long>(samples.size()); ++i) {
        // Silence is skipped, so a gap between beeps is no level change, yet it still counts in
        // the length from first to last sounding sample.
        if (samples[i] == 0) continue;
        if (first < 0) first = i;
        if (last >= 0 && samples[last] != samples[i]) {
            ++changes;
            if (firstChange < 0) firstChange = i;
            lastChange = i;
        }
        last = i;
    }
    if (first < 0) return tone;
    tone.start = first;
    tone.samples = last - first + 1;
    // The span from first to last change holds one half wave fewer than there are changes. Five
    // changes over 96 samples at 48000 a second are 2 cycles in 0.002 s, so 1000 Hz.
    if (changes > 1)
        tone.hz = static_cast<double>(changes - 1) / 2.0 /
                  (static_cast<double>(lastChange - firstChange) / rate);
    return tone;
}

TEST(BeepSound, IsTheSpeakersSquareWaveFor31SixtyFourthsOfASecond) {
    for (const int rate : {48000, 44100, 22050}) {
        BeepSound sound(rate);
        sound.add(1);
        // One second is longer than the beep, so its end falls inside the buffer and the sound
        // must be idle afterwards.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(rate));
        sound.fill(samples.data(), samples.size());
        const Tone tone = toneIn(samples, rate);
        EXPECT_EQ(tone.start, 0) << rate;
        // The length is not always whole: 44100 * 31 / 64 is about 21360.9, hence the tolerance of
        // one sample.
        EXPECT_NEAR(static_cast<double>(tone.samples), rate * 31.0 / 64.0, 1.0) << rate;
        EXPECT_NEAR(tone.hz, 1193182.0 / 1331.0, 1193182.0 / 1331.0 * 0.01) << rate;
        for (const SignRun& run : runsOf(samples)) {
            EXPECT_TRUE(run.level == 0 || std::abs(run.level) == BeepSound::kAmplitude) << rate;
        }
        EXPECT_TRUE(sound.idle());
    }
}

TEST(BeepSound, QueuesBeepsOneAfterAnotherUpToALimit) {
    BeepSound sound(48000);
    sound.add(2);
    sound.add(1);
    // Filled in odd pieces, as a device asks for them.
    std::vector<std::int16_t> samples(48000 * 2);
    // Pieces of 1000 do not divide a beep evenly, so the position in the wave has to carry over
    // from one fill to the next.
    for (std::size_t at = 0; at < samples.size(); at += 1000)
        sound.fill(samples.data() + at, std::min<std::size_t>(1000, samples.size() - at));
    // An exact match also rules out gaps, since toneIn would count them.
    EXPECT_EQ(toneIn(samples, 48000).samples, 3 * sound.samplesPerBeep());
    // Each beep starts the wave afresh: high at its first sample.
    for (int beep = 0; beep < 3; ++beep)
        EXPECT_EQ(samples[static_cast<std::size_t>(beep * sound.samplesPerBeep())],
                  BeepSound::kAmplitude);

    sound.add(100);
    // Four seconds hold 8 whole beeps of 23250 samples; if kMostWaiting goes above that, this
    // buffer must grow too.
    std::vector<std::int16_t> burst(48000 * 4);
    sound.fill(burst.data(), burst.size());
    EXPECT_EQ(toneIn(burst, 48000).samples, BeepSound::kMostWaiting * sound.samplesPerBeep());
}

// Through SDL's own disk driver, which writes what the audio callback gave it.
class BeeperThroughSdl : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("beeper-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "audio.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);  // faster than real time
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
        std::filesystem::remove_all(dir_);
    }

    // The samples written so far, once at least `count` are there.
    std::vector<std::int16_t> samplesOnceThere(std::size_t count) {
        std::vector<std::int16_t> samples;
        // Running out of time is not reported here: the samples that did arrive are returned, so
        // the caller has to check the size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code error;
            // On failure file_size returns the largest possible value, which would pass the
            // comparison; testing the error as well keeps the loop waiting until the file exists.
            if (std::filesystem::file_size(file_, error) >= count * 2 && !error) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::ifstream in(file_, std::ios::binary);
        samples.resize(count);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * 2));
        samples.resize(static_cast<std::size_t>(in.gcount() / 2));
        return samples;
    }

    std::filesystem::path dir_, file_;
};

TEST_F(BeeperThroughSdl, ThreeBeepsInARowReachTheDevice) {
    {
        Beeper beeper(false);
        beeper.ring(2);
        beeper.ring(1);  // queued after the others, without waiting
        const std::vector<std::int16_t> samples = samplesOnceThere(48000 * 2);
        ASSERT_EQ(samples.size(), 48000u * 2);
        const Tone tone = toneIn(samples, 48000);
        EXPECT_NEAR(tone.hz, 1193182.0 / 1331.0, 1193182.0 / 1331.0 * 0.01);
        EXPECT_EQ(tone.samples, 3 * 23250);  // 31/64 s each at 48000 a second
        for (const SignRun& run : runsOf(samples))
            EXPECT_TRUE(run.level == 0 || std::abs(run.level) == BeepSound::kAmplitude);
    }
}

TEST_F(BeeperThroughSdl, MutedOpensNoDevice) {
    {
        // The block destroys the Beeper before the file is looked for, so a file made as late as
        // its destruction would be noticed.
        Beeper beeper(true);
        beeper.ring(3);
    }
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
