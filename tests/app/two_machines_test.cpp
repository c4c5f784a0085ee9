// Two programs on two PCs in one process, their frames taken in turns on two
// threads, draw and write exactly what each does alone: their run-times share
// nothing.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/starfield.hpp"
#include "support/headless_loop.hpp"
#include "support/machine.hpp"

namespace {

// Hands the turn from one machine to the other after each frame.
struct Turns {
    std::mutex mutex;
    std::condition_variable changed;
    int turn = 0;
    bool done[2] = {false, false};

    void waitFor(int me) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return turn == me || done[1 - me]; });
    }
    void pass(int me, bool finished = false) {
        {
            std::lock_guard lock(mutex);
            turn = 1 - me;
            done[me] = done[me] || finished;
        }
        changed.notify_all();
    }
};

struct Seen {
    std::vector<std::array<std::uint8_t, pc::kPictureBytes>> pictures;
    std::array<pc::Rgb6, 256> palette{};
    std::string output;
    std::vector<pc::TextCell> text;
    int status = -1;
};

struct Program {
    std::string keys;
    long frames;
    std::vector<std::string> environment;
    bool stdoutIsConsole;
};

class TakingTurns : public host::HeadlessScreen {
  public:
    TakingTurns(Seen& seen, Turns* turns, int me) : seen_(seen), turns_(turns), me_(me) {}
    void present(pc::Pc& pc, host::Pacing) override {
        seen_.pictures.push_back(pc.vga.picture);
        seen_.palette = pc.vga.palette;
        if (!turns_) return;
        turns_->pass(me_);
        turns_->waitFor(me_);
    }

  private:
    Seen& seen_;
    Turns* turns_;
    int me_;
};

Seen run(const Program& program, Turns* turns = nullptr, int me = 0) {
    Seen seen;
    pc::Pc pc;
    pc.dos.environment = program.environment;
    pc.dos.stdoutIsConsole = program.stdoutIsConsole;
    testing_support::typeKeys(pc, program.keys);
    TakingTurns screen(seen, turns, me);
    const host::SteadyClock clock;
    host::FrameLoop loop(screen, {program.frames, 0}, clock);
    pc.attach(loop);
    runtime::Runtime rt(pc);
    if (turns) turns->waitFor(me);
    seen.status = rt.run(app::runStarfield);
    if (turns) turns->pass(me, true);
    seen.output = pc.dos.stdoutBytes;
    seen.text = pc.vga.text;
    return seen;
}

TEST(TwoMachines, FramesInTurnsAreTheFramesOfEachAlone) {
    // Different counts, arithmetics, lengths and consoles, so that anything
    // shared (the random source, the cursors, the arithmetic chosen, the
    // line editor) would show in one of them.
    const Program programs[2] = {
        {"1x\b760\r", 40, {"NO87=first"}, true},
        {"{F1}666\r", 25, {}, false},
    };
    const Seen alone[2] = {run(programs[0]), run(programs[1])};
    ASSERT_EQ(alone[0].pictures.size(), 40u);
    ASSERT_EQ(alone[1].pictures.size(), 25u);
    ASSERT_NE(alone[0].pictures.back(), alone[1].pictures.back());

    Turns turns;
    Seen together[2];
    std::thread second([&] { together[1] = run(programs[1], &turns, 1); });
    together[0] = run(programs[0], &turns, 0);
    second.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].status, 0);
        EXPECT_TRUE(together[i].pictures == alone[i].pictures);
        EXPECT_TRUE(together[i].palette == alone[i].palette);
        EXPECT_EQ(together[i].output, alone[i].output);
        EXPECT_TRUE(together[i].text == alone[i].text);
    }
}

}  // namespace
