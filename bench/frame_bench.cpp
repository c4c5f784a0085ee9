// One frame of the animation at the full star count, with the coprocessor
// and with the software arithmetic, against the same loop in plain single
// precision: the floor of what the loop can cost (its pictures are wrong, it
// only shows how much the exact arithmetic adds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"
#include "steady_animation.hpp"

namespace {

using bench::kStars;
// The exact frame in its steady state.
template <typename Ext>
void exactFrame(benchmark::State& state, Ext) {
    bench::SteadyAnimation<Ext> m;
    for (auto _ : state) {
        m.drawFrame();
        benchmark::DoNotOptimize(m.pc.vga.picture.data());
    }
    state.counters["ns_per_star"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStars,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
#if STARFIELD_HARDWARE_EXTENDED
BENCHMARK_CAPTURE(exactFrame, hardware, numeric::HardwareExt{})->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK_CAPTURE(exactFrame, software, numeric::SoftwareExt{})->Unit(benchmark::kMicrosecond);

// The same work in single precision with the C library's rounding.
struct FloatStars {
    std::vector<std::int16_t> x, y;
    std::vector<float> depth;
    std::uint32_t seed = runtime::kRandomStartState;
    std::array<std::uint8_t, 64000> picture{};

    float next() {
        seed = static_cast<std::uint32_t>((std::uint64_t{seed} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
        return static_cast<float>(seed) * 0x1p-24f;
    }
    void spawn(int i) {
        int v;
        do v = static_cast<int>(std::nearbyint(next() * 7800.0f - 3900.0f));
        while (v > 0 && v < 320);
        x[i] = static_cast<std::int16_t>(v);
        do v = static_cast<int>(std::nearbyint(next() * 4600.0f - 2300.0f));
        while (v > 0 && v < 200);
        y[i] = static_cast<std::int16_t>(v);
    }
    void plot(int px, int py, int c) {
        if (px >= 0 && px < 320 && py >= 0 && py < 200)
            picture[py * 320 + px] = static_cast<std::uint8_t>(c);
    }
    void project(int i, int& px, int& py) {
        const float z = std::nearbyint(depth[i]);
        const float k = z * z;
        const float ux = std::fabs(static_cast<float>(x[i] - 160)) / 200.0f;
        const float uy = std::fabs(static_cast<float>(y[i] - 100)) / 200.0f;
        const float sx = x[i] < 160 ? 160.0f - k * ux / 203.0f : k * ux / 203.0f + 160.0f;
        const float sy = y[i] < 100 ? 100.0f - k * uy / 203.0f : k * uy / 203.0f + 100.0f;
        px = static_cast<int>(std::nearbyint(sx));
        py = static_cast<int>(std::nearbyint(sy));
    }
    int colour(int i) {
        const float d = std::nearbyint(static_cast<float>(std::abs(x[i] - 160)) / 5.0f);
        const float e = std::nearbyint(std::sqrt(d * d + (200.0f - depth[i])));
        const float dy = static_cast<float>(std::abs(y[i] - 100));
        return static_cast<int>(std::nearbyint(std::sqrt(e * e + dy * dy))) + 30;
    }
    void frame() {
        for (int i = 0; i < kStars; ++i) {
            int px, py;
            project(i, px, py);
            plot(px, py, 0);
            depth[i] += 1.0f;
            if (px < 0) depth[i] = 40.0f, spawn(i);
            if (px > 320) depth[i] = 40.0f, spawn(i);
            if (py < 0) depth[i] = 40.0f, spawn(i);
            if (py > 200) depth[i] = 40.0f, spawn(i);
            project(i, px, py);
            plot(px, py, colour(i));
        }
    }
};

void singlePrecisionFloor(benchmark::State& state) {
    FloatStars s;
    s.x.resize(kStars);
    s.y.resize(kStars);
    s.depth.resize(kStars);
    for (int i = 0; i < kStars; ++i) {
        s.spawn(i);
        s.depth[i] = std::max(40.0f, std::nearbyint(static_cast<float>(i) / 3.0f));
    }
    for (int f = 0; f < 300; ++f) s.frame();
    for (auto _ : state) {
        s.frame();
        benchmark::DoNotOptimize(s.picture.data());
    }
    state.counters["ns_per_star"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStars,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(singlePrecisionFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Per star of a 1760-star frame, the figures side by side.
    struct Summary : benchmark::ConsoleReporter {
        double hardware = 0, software = 0, floor = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                if (r.run_type != Run::RT_Iteration) continue;
                const double ns = r.GetAdjustedRealTime() * 1000 / kStars;
                const std::string name = r.benchmark_name();
                if (name.rfind("exactFrame/hardware", 0) == 0) hardware = ns;
                if (name.rfind("exactFrame/software", 0) == 0) software = ns;
                if (name.rfind("singlePrecisionFloor", 0) == 0) floor = ns;
            }
        }
    } summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    if (summary.hardware > 0)
        std::printf("coprocessor:         %8.1f ns per star\n", summary.hardware);
    if (summary.software > 0)
        std::printf("software arithmetic: %8.1f ns per star\n", summary.software);
    if (summary.hardware > 0 && summary.software > 0)
        std::printf("software / coprocessor: %.1fx\n", summary.software / summary.hardware);
    if (summary.hardware > 0 && summary.floor > 0)
        std::printf("coprocessor / single-precision floor (%.1f ns): %.2fx\n", summary.floor,
                    summary.hardware / summary.floor);
    benchmark::Shutdown();
    return 0;
}
