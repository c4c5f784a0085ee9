// Each operation of the software extended arithmetic on its own, over a fixed
// set of random operands (the same seed every run, so two builds compare the
// same work): nanoseconds per operation, median of several repetitions. It is
// also built with the two-halves 128-bit integer of 32-bit hosts
// (starfield_portable_uint128_bench), whose division is the costly part there.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/numeric/soft_extended.hpp"
#include "runtime/numeric/soft_power.hpp"

namespace {

using numeric::Fault;
using numeric::Float80;
namespace soft = numeric::soft;

constexpr int kOperands = 4096;
constexpr int kRepetitions = 7;

// Full 64-bit significands with exponents around the program's own values
// (2^-24 to 2^24), half of them negative.
Float80 anyValue(std::mt19937_64& rng) {
    const auto exponent = static_cast<int>(rng() % 49) - 24;
    const std::uint16_t sign = (rng() & 1) != 0 ? 0x8000 : 0;
    return Float80{rng() | (std::uint64_t{1} << 63),
                   static_cast<std::uint16_t>(sign | (16383 + exponent))};
}

struct Operands {
    std::vector<Float80> a, b, positive, integerRange;
    std::vector<int> tenths;

    Operands() {
        std::mt19937_64 rng(0x5EED0B01);
        for (int i = 0; i < kOperands; ++i) {
            a.push_back(anyValue(rng));
            b.push_back(anyValue(rng));
            positive.push_back(Float80{a.back().significand,
                                       static_cast<std::uint16_t>(a.back().signExponent & 0x7FFF)});
            // Within the Integer range, so that the conversion succeeds.
            Float80 x = anyValue(rng);
            x.signExponent = static_cast<std::uint16_t>((x.signExponent & 0x8000) |
                                                        (16383 + static_cast<int>(rng() % 15)));
            integerRange.push_back(x);
            // The console's range of decimal exponents.
            tenths.push_back(static_cast<int>(rng() % 401));
        }
    }
};

const Operands& operands() {
    static const Operands o;
    return o;
}

void measured(benchmark::internal::Benchmark* b) {
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

// `operation(o, i)` on the i-th operands, for each of them in turn; its
// results are summed so that none can be left out.
template <typename Operation>
void eachOperand(benchmark::State& state, Operation operation) {
    const Operands& o = operands();
    for (auto _ : state) {
        std::uint64_t sink = 0;
        for (int i = 0; i < kOperands; ++i) sink += operation(o, i);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["ns_per_op"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kOperands,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <Float80 (*operation)(Float80, Float80, Fault&) noexcept>
std::uint64_t binary(const Operands& o, int i) {
    Fault fault = Fault::none;
    return operation(o.a[i], o.b[i], fault).significand + static_cast<int>(fault);
}
BENCHMARK_CAPTURE(eachOperand, add, binary<soft::add>)->Name("soft/add")->Apply(measured);
BENCHMARK_CAPTURE(eachOperand, sub, binary<soft::sub>)->Name("soft/sub")->Apply(measured);
BENCHMARK_CAPTURE(eachOperand, mul, binary<soft::mul>)->Name("soft/mul")->Apply(measured);
BENCHMARK_CAPTURE(eachOperand, div, binary<soft::div>)->Name("soft/div")->Apply(measured);

std::uint64_t squareRoot(const Operands& o, int i) {
    Fault fault = Fault::none;
    return soft::sqrt(o.positive[i], fault).significand;
}
BENCHMARK_CAPTURE(eachOperand, sqrt, squareRoot)->Name("soft/sqrt")->Apply(measured);

std::uint64_t storeReal(const Operands& o, int i) {
    Fault fault = Fault::none;
    return std::bit_cast<std::uint32_t>(soft::toFloat(o.a[i], fault));
}
BENCHMARK_CAPTURE(eachOperand, storeReal, storeReal)->Name("soft/storeReal")->Apply(measured);

std::uint64_t toDouble(const Operands& o, int i) {
    Fault fault = Fault::none;
    return std::bit_cast<std::uint64_t>(soft::toDouble(o.a[i], fault));
}
BENCHMARK_CAPTURE(eachOperand, toDouble, toDouble)->Name("soft/toDouble")->Apply(measured);

// The front end's conversion to an Integer.
std::uint64_t roundToInt(const Operands& o, int i) {
    Fault fault = Fault::none;
    return static_cast<std::uint64_t>(soft::roundToInt64(o.integerRange[i], fault));
}
BENCHMARK_CAPTURE(eachOperand, roundToInt, roundToInt)->Name("soft/roundToInt")->Apply(measured);

std::uint64_t powerOfTen(const Operands& o, int i) {
    Fault fault = Fault::none;
    return soft::powerOfTen(o.tenths[i], fault).significand;
}
BENCHMARK_CAPTURE(eachOperand, powerOfTen, powerOfTen)->Name("soft/powerOfTen")->Apply(measured);

}  // namespace
