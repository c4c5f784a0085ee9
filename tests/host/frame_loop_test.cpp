#include "host/frame_loop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/bell.hpp"
#include "pc/pc.hpp"

namespace {

using namespace std::chrono_literals;
using host::Clock;

class FakeClock final : public Clock {
  public:
    Time now() const override { return now_; }
    void advance(Duration d) { now_ += d; }

  private:
    Time now_{std::chrono::hours(1)};
};

// A screen that notes what the loop asked of it and lets time pass as the
// screen's wait would.
class NotingScreen final : public host::Screen {
  public:
    explicit NotingScreen(FakeClock& clock) : clock_(clock) {}

    void present(pc::Pc&, host::Pacing) override { log.push_back("present"); }
    void waitForFrame(pc::Pc&, const host::FrameDue& due) override {
        deadlines.push_back(due.deadline);
        if (due.deadline && *due.deadline > clock_.now())
            clock_.advance(*due.deadline - clock_.now());
    }
    void pump(pc::Pc&) override { log.push_back("pump"); }
    void idle(pc::Pc& pc) override {
        log.push_back("idle");
        if (keyAfterIdle) pc.keyboard.press(pc::KeyPress{'x', 0x2D});
        if (quitAfterIdle) quit = true;
    }
    bool inputEnded() const override { return ended; }
    bool quitRequested() const override { return quit; }

    std::vector<std::string> log;
    std::vector<std::optional<Clock::Time>> deadlines;
    bool ended = false, quit = false, keyAfterIdle = false, quitAfterIdle = false;

  private:
    FakeClock& clock_;
};

class Watching final : public host::FrameObserver {
  public:
    explicit Watching(std::vector<std::string>& log) : log_(log) {}
    void frameDrawn(const pc::Vga&) override { log_.push_back("observer"); }

  private:
    std::vector<std::string>& log_;
};

// At 50 frames a second each frame is due 20 ms after the one before it,
// counted from when pacing began and not from when a frame ended, and an
// animation that fell more than a frame behind starts afresh instead of
// racing through the frames it missed.
TEST(FrameLoop, PacesOneFramePerPeriodAndNeverCatchesUp) {
    FakeClock clock;
    NotingScreen screen(clock);
    host::FrameLoop loop(screen, {std::nullopt, 50}, clock);
    pc::Pc pc;
    const Clock::Time start = clock.now();
    loop.frameDone(pc);  // the first frame starts the count
    ASSERT_EQ(screen.deadlines.back(), std::nullopt);
    loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines.back(), start + 20ms);
    clock.advance(5ms);  // a frame that took some work is still due on time
    loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines.back(), start + 40ms);

    clock.advance(100ms);  // a stall of several frames
    loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines.back(), std::nullopt);
    const Clock::Time resumed = clock.now();
    loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines.back(), resumed + 20ms);

    clock.advance(35ms);  // behind, but by less than a frame: kept, and due at once
    loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines.back(), resumed + 40ms);
    EXPECT_EQ(loop.framesDrawn(), 6);
}

TEST(FrameLoop, UnpacedFramesAreNeverDue) {
    FakeClock clock;
    NotingScreen screen(clock);
    host::FrameLoop loop(screen, {std::nullopt, 0}, clock);
    pc::Pc pc;
    for (int i = 0; i < 3; ++i) loop.frameDone(pc);
    EXPECT_EQ(screen.deadlines, (std::vector<std::optional<Clock::Time>>(3, std::nullopt)));
}

// Observers see the frame before the screen shows it, and --frames turns
// into the key press that ends the animation right after its frame.
TEST(FrameLoop, ObserversThenScreenAndTheFramesKey) {
    FakeClock clock;
    NotingScreen screen(clock);
    host::FrameLoop loop(screen, {2, 0}, clock);
    Watching watching(screen.log);
    loop.attach(watching);
    pc::Pc pc;
    loop.frameDone(pc);
    EXPECT_EQ(screen.log, (std::vector<std::string>{"observer", "present", "pump"}));
    EXPECT_FALSE(pc.keyboard.hasKey());
    loop.frameDone(pc);
    ASSERT_TRUE(pc.keyboard.hasKey());
    EXPECT_EQ(*pc.keyboard.read(), (pc::KeyPress{' ', 0x39}));
    loop.frameDone(pc);  // no second key
    EXPECT_FALSE(pc.keyboard.hasKey());
}

TEST(FrameLoop, WaitForKeyEndsOnAKeyAQuitOrTheEndOfInput) {
    FakeClock clock;
    pc::Pc pc;
    {
        NotingScreen screen(clock);
        screen.keyAfterIdle = true;
        host::FrameLoop loop(screen, {}, clock);
        EXPECT_TRUE(loop.waitForKey(pc));
        EXPECT_EQ(screen.log, (std::vector<std::string>{"pump", "idle", "pump"}));
        pc.keyboard.flush();
    }
    {
        NotingScreen screen(clock);
        screen.quitAfterIdle = true;  // the window closed: the run-time ends the program
        host::FrameLoop loop(screen, {}, clock);
        EXPECT_TRUE(loop.waitForKey(pc));
        EXPECT_TRUE(loop.quitRequested());
        EXPECT_FALSE(pc.keyboard.hasKey());
    }
    {
        NotingScreen screen(clock);
        screen.ended = true;  // no key can ever come
        host::FrameLoop loop(screen, {}, clock);
        EXPECT_FALSE(loop.waitForKey(pc));
        EXPECT_EQ(screen.log, (std::vector<std::string>{"pump"}));
    }
}

// A display whose presents wait for its refresh, as a window with vsync or
// a page's animation frames: each present or repeat takes one refresh, and
// it notes which frame every refresh showed.
class RefreshingDisplay final : public host::Screen {
  public:
    explicit RefreshingDisplay(double rate) : hz(rate) {}

    void present(pc::Pc&, host::Pacing pacing) override {
        ++drawn;
        pacings.push_back(pacing);
        shown.push_back(drawn);
    }
    void waitForFrame(pc::Pc&, const host::FrameDue& due) override {
        for (int i = 1; i < due.refreshes; ++i) shown.push_back(shown.back());
    }
    void pump(pc::Pc&) override {}
    void idle(pc::Pc&) override {}
    bool inputEnded() const override { return false; }
    std::optional<double> refreshRate() const override {
        return hz > 0 ? std::optional<double>(hz) : std::nullopt;
    }

    // How many refreshes each frame stayed on show, in order.
    std::vector<int> refreshesPerFrame() const {
        std::vector<int> runs;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (i == 0 || shown[i] != shown[i - 1])
                runs.push_back(1);
            else
                ++runs.back();
        return runs;
    }

    double hz;
    long drawn = 0;
    std::vector<long> shown;  // the frame on show at each refresh
    std::vector<host::Pacing> pacings;
};

// One second of each display: every frame stays on show for the same
// whole number of refreshes, the one that brings the rate nearest 70, and
// none is drawn without being shown.
TEST(FrameLoop, FollowsTheDisplaysRefresh) {
    struct Case {
        double hz;
        int refreshes;
        int framesPerSecond;
    };
    const Case cases[] = {{60, 1, 60},  {75, 1, 75},  {100, 2, 50},   {120, 2, 60},
                          {144, 2, 72}, {165, 2, 82}, {240, 3, 80},   {59.94, 1, 59},
                          {50, 1, 50},  {85, 1, 85},  {239.76, 3, 79}};
    for (const Case& c : cases) {
        EXPECT_EQ(host::refreshesPerFrame(c.hz), c.refreshes) << c.hz << " Hz";
        FakeClock clock;
        RefreshingDisplay display(c.hz);
        host::FrameLoop loop(display, {std::nullopt, 70, host::FollowRefresh::whereKnown}, clock);
        pc::Pc pc;
        while (display.shown.size() < static_cast<std::size_t>(c.hz)) loop.frameDone(pc);
        EXPECT_EQ(loop.refreshesPerLastFrame(), c.refreshes) << c.hz << " Hz";
        const std::vector<int> runs = display.refreshesPerFrame();
        EXPECT_EQ(runs, std::vector<int>(runs.size(), c.refreshes)) << c.hz << " Hz";
        // Frames drawn per second of the display's refreshes.
        const double perSecond =
            static_cast<double>(display.drawn) * c.hz / static_cast<double>(display.shown.size());
        EXPECT_EQ(static_cast<int>(perSecond), c.framesPerSecond) << c.hz << " Hz";
        EXPECT_EQ(display.drawn, static_cast<long>(runs.size())) << c.hz << " Hz";
        for (host::Pacing pacing : display.pacings) EXPECT_EQ(pacing, host::Pacing::byRefresh);
    }
}

// A window moved to a faster monitor follows it from the next frame; one
// whose refresh is no longer known (or not to be followed, --fps=N) goes by
// the clock again.
TEST(FrameLoop, FollowsARefreshThatChangesAndFallsBackToTheClock) {
    FakeClock clock;
    RefreshingDisplay display(60);
    host::FrameLoop loop(display, {std::nullopt, 70, host::FollowRefresh::whereKnown}, clock);
    pc::Pc pc;
    for (int i = 0; i < 3; ++i) loop.frameDone(pc);
    display.hz = 144;
    for (int i = 0; i < 3; ++i) loop.frameDone(pc);
    EXPECT_EQ(display.refreshesPerFrame(), (std::vector<int>{1, 1, 1, 2, 2, 2}));
    display.hz = 0;
    loop.frameDone(pc);
    EXPECT_EQ(loop.refreshesPerLastFrame(), 0);
    EXPECT_EQ(display.pacings.back(), host::Pacing::paced);

    RefreshingDisplay forced(144);
    host::FrameLoop given(forced, {std::nullopt, 30, host::FollowRefresh::no}, clock);
    given.frameDone(pc);
    EXPECT_EQ(given.refreshesPerLastFrame(), 0);
    EXPECT_EQ(forced.pacings.back(), host::Pacing::paced);
}

// At most four bells wait, the one sounding included; each lasts 31/64 s,
// so a burst is cut short and the queue takes more as it empties.
TEST(BellQueue, ABurstIsCutToFourWaiting) {
    const Clock::Time t0{std::chrono::hours(1)};
    const auto bell = host::BellQueue::kBellLength;
    struct Step {
        Clock::Duration at;
        unsigned newBells;
        unsigned sounded;
    };
    const Step steps[] = {
        {0ms, 0, 0},              // nothing rung
        {0ms, 20, 4},             // a held key at a full line
        {bell / 2, 3, 0},         // four still waiting
        {bell + 1ms, 1, 1},       // the first has finished: room for one
        {bell * 10, 2, 2},        // all quiet again
        {bell * 10 + 1ms, 5, 2},  // two waiting, two more fit
    };
    host::BellQueue queue;
    pc::Vga vga;
    for (const Step& step : steps) {
        vga.bells += step.newBells;
        EXPECT_EQ(queue.take(vga, t0 + step.at), step.sounded)
            << step.newBells << " bells at " << std::chrono::duration<double>(step.at).count();
    }
}

}  // namespace
