// What the terminal host sends and spends per frame of the full star field
// on a 160x50 terminal: the half blocks in 24-bit and 256 colours, and the
// exact picture through kitty's graphics protocol. The frames are drawn
// beforehand, so the star logic is left out of the timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "host/terminal/cell_grid.hpp"
#include "host/terminal/kitty_image.hpp"
#include "host/terminal/screen_layout.hpp"
#include "pc/pc.hpp"
#include "steady_animation.hpp"

namespace {

using bench::kStars;
constexpr int kColumns = 160, kRows = 50;

constexpr int kFrames = 256;

struct Animation : bench::SteadyAnimation<> {
    std::vector<std::array<std::uint8_t, pc::kPictureBytes>> frames;
    int at = 0;
    Animation() {
        for (int f = 0; f < kFrames; ++f) {
            drawFrame();
            frames.push_back(pc.vga.picture);
        }
    }
    // The next frame (once in kFrames the animation jumps back to the start).
    void next() {
        pc.vga.picture = frames[static_cast<std::size_t>(at)];
        at = (at + 1) % kFrames;
    }
};

void halfBlocks(benchmark::State& state, host::terminal::ColourDepth depth) {
    using namespace host::terminal;
    Animation a;
    ScreenLayout layout;
    Screen shown = layout.compose(a.pc.vga, kColumns, kRows, PictureMethod::halfBlocks, 0.5);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        a.next();
        Screen wanted = layout.compose(a.pc.vga, kColumns, kRows, PictureMethod::halfBlocks, 0.5);
        out.clear();
        appendChanges(&shown.grid, wanted.grid, depth, out);
        bytes += out.size();
        shown = std::move(wanted);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void halfBlocks24Bit(benchmark::State& state) {
    halfBlocks(state, host::terminal::ColourDepth::direct);
}
void halfBlocks256(benchmark::State& state) {
    halfBlocks(state, host::terminal::ColourDepth::indexed256);
}
BENCHMARK(halfBlocks24Bit)->Unit(benchmark::kMicrosecond);
BENCHMARK(halfBlocks256)->Unit(benchmark::kMicrosecond);

void kittyImage(benchmark::State& state) {
    using namespace host::terminal;
    Animation a;
    const Box box = pictureBox(kColumns, kRows, 0.5);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        a.next();
        out.clear();
        appendKittyImage(a.pc.vga, box, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(kittyImage)->Unit(benchmark::kMicrosecond);

}  // namespace
