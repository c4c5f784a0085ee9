// One frame of the animation at the full star count, against the same loop
// in plain single and double precision: the floor of what the loop can cost
// (their pictures are wrong; they only show how much exactness adds). The
// honest floor is the float loop in the frame's own batch shape (batched
// float); the scalar loops stand beside it. The
// program's frame (the fast path) is measured with the coprocessor behind
// it and with the software arithmetic (NO87=), and so is the frame computed
// all in the extended arithmetic. Each figure is the median CPU time of
// many short repetitions, interleaved, all in one run; the last lines give
// the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "batched_stars.hpp"
#include "pc/pc.hpp"
#include "plain_stars.hpp"
#include "runtime/runtime.hpp"
#include "steady_animation.hpp"

namespace {

using bench::kStars;
// Many short repetitions, run in a shuffled order across the benchmarks (see
// main), so that a stretch of other load on the machine slows each about
// alike instead of whichever happened to run then.
constexpr int kRepetitions = 21;

void measured(benchmark::internal::Benchmark* b) {
    b->Repetitions(kRepetitions)
        ->MinTime(0.1)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

void perStar(benchmark::State& state) {
    state.counters["ns_per_star"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStars,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Ext>
void frame(benchmark::State& state, Ext, bool extended) {
    bench::SteadyAnimation<Ext> m(extended);
    for (auto _ : state) {
        m.drawFrame();
        benchmark::DoNotOptimize(m.pc.vga.picture.data());
    }
    perStar(state);
}
#if STARFIELD_HARDWARE_EXTENDED
BENCHMARK_CAPTURE(frame, exact_coprocessor, numeric::HardwareExt{}, false)->Apply(measured);
BENCHMARK_CAPTURE(frame, extended_coprocessor, numeric::HardwareExt{}, true)->Apply(measured);
#endif
BENCHMARK_CAPTURE(frame, exact_software, numeric::SoftwareExt{}, false)->Apply(measured);
BENCHMARK_CAPTURE(frame, extended_software, numeric::SoftwareExt{}, true)->Apply(measured);

template <typename T>
void plainFloor(benchmark::State& state) {
    bench::PlainStars<T> s;
    for (auto _ : state) {
        s.frame();
        benchmark::DoNotOptimize(s.picture.data());
    }
    perStar(state);
}
BENCHMARK(plainFloor<float>)->Name("floor/float")->Apply(measured);
BENCHMARK(plainFloor<double>)->Name("floor/double")->Apply(measured);

void batchedFloor(benchmark::State& state) {
    bench::BatchedStars s(kStars);
    for (auto _ : state) {
        s.frame();
        benchmark::DoNotOptimize(s.picture());
    }
    perStar(state);
}
BENCHMARK(batchedFloor)->Name("floor/batched_float")->Apply(measured);

}  // namespace

int main(int argc, char** argv) {
    // The repetitions interleaved unless the command line says otherwise
    // (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleaved);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Median CPU time per star of each, in nanoseconds.
    struct Summary : benchmark::ConsoleReporter {
        std::map<std::string, double> median;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
                std::string name = r.run_name.str();
                name = name.substr(0, std::min(name.find("/min_time:"), name.find("/repeats:")));
                median[name] = r.GetAdjustedCPUTime() * 1000 / kStars;
            }
        }
        double get(const std::string& name) const {
            for (const auto& [key, ns] : median)
                if (key.rfind(name, 0) == 0) return ns;
            return 0;
        }
    } summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\nper star of a %d-star frame, median CPU time of %d repetitions:\n", kStars,
                kRepetitions);
    for (const auto& [name, ns] : summary.median)
        std::printf("  %-32s %7.3f ns\n", name.c_str(), ns);
    const auto ratio = [&](const char* label, const char* name) {
        const double ns = summary.get(name);
        for (const char* floor : {"floor/batched_float", "floor/float"}) {
            const double floorNs = summary.get(floor);
            if (ns > 0 && floorNs > 0)
                std::printf("exact frame / %s, %s: %.2fx\n", floor, label, ns / floorNs);
        }
    };
    ratio("coprocessor", "frame/exact_coprocessor");
    ratio("NO87=", "frame/exact_software");
    benchmark::Shutdown();
    return 0;
}
