// The monitor's look against the frame's composition alone, per frame of a
// full-count animation, at the picture sizes of a 1920x1080 window and of
// the page's test (1200x800), drawn whole as the window and the page draw it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/crt_look.hpp"
#include "host/display_frame.hpp"
#include "steady_animation.hpp"

namespace {

void composeOnly(benchmark::State& state) {
    bench::SteadyAnimation<> animation;
    host::Frame frame;
    for (auto _ : state) {
        animation.drawFrame();
        host::composeFrame(animation.pc.vga, {}, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(composeOnly)->Unit(benchmark::kMillisecond);

void crtLook(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    bench::SteadyAnimation<> animation;
    host::Frame frame;
    host::CrtLook look;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
    for (auto _ : state) {
        animation.drawFrame();
        host::composeFrame(animation.pc.vga, {}, frame);
        look.draw(frame, width, height, out.data(), width);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(crtLook)
    ->Args({1440, 1080})
    ->Args({1066, 800})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace
