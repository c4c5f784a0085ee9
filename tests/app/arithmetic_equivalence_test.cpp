// The software arithmetic against the coprocessor over every input the star
// computations can meet. Each sweep runs once per arithmetic, spread over the
// cores, and compares the outcomes (value or run-time error) one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/starfield.hpp"
#include "runtime/display/display.hpp"
#include "support/machine.hpp"
#include "support/star_domain.hpp"

#if STARFIELD_HARDWARE_EXTENDED

namespace {

using app::Integer;
using app::Real;
using numeric::HardwareExt;
using numeric::load;
using numeric::roundToInt;
using numeric::SoftwareExt;

// What a computation gave: its value, or kError plus the error's number.
using Outcome = std::int32_t;
constexpr Outcome kError = 1 << 20;

template <typename Compute>
Outcome outcomeOf(const Compute& compute) {
    try {
        return compute();
    } catch (const runtime::RuntimeError& e) {
        return kError + e.number;
    }
}

class Equivalence : public testing::Test {
  protected:
    // Runs compute(arithmetic, i) for the inputs i in [0, count) with each
    // arithmetic and reports those where the outcomes differ. `seen` gets
    // each input with the coprocessor's outcome.
    template <typename Compute>
    void expectSameOutcomes(std::int64_t count, const Compute& compute,
                            const std::function<std::string(std::int64_t)>& describe,
                            const std::function<void(std::int64_t, Outcome)>& seen = {}) {
        const auto workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        constexpr std::int64_t kChunk = std::int64_t{1} << 20;
        std::vector<Outcome> coprocessor(kChunk);
        std::vector<Outcome> software(kChunk);
        std::int64_t compared = 0;
        int differences = 0;
        for (std::int64_t first = 0; first < count; first += kChunk) {
            const std::int64_t n = std::min(kChunk, count - first);
            const auto sweep = [&](auto arithmetic, std::vector<Outcome>& out) {
                std::vector<std::thread> threads;
                for (int w = 0; w < workers; ++w) {
                    threads.emplace_back([&, w] {
                        for (std::int64_t k = w; k < n; k += workers)
                            out[k] = outcomeOf([&] { return compute(arithmetic, first + k); });
                    });
                }
                for (std::thread& t : threads) t.join();
            };
            sweep(HardwareExt{}, coprocessor);
            sweep(SoftwareExt{}, software);
            for (std::int64_t k = 0; k < n; ++k) {
                const std::int64_t input = first + k;
                if (seen) seen(input, coprocessor[k]);
                if (coprocessor[k] != software[k] && ++differences <= 10) {
                    ADD_FAILURE() << describe(input) << ": coprocessor " << coprocessor[k]
                                  << ", software " << software[k];
                }
            }
            compared += n;
        }
        EXPECT_EQ(differences, 0) << "of " << compared << " inputs";
        EXPECT_EQ(compared, count);
    }
};

using testing_support::kDepths;
using testing_support::kShallowest;
using testing_support::kX;
using testing_support::kY;

TEST_F(Equivalence, EverySpawnDraw) {
    // The generator gives k / 2^24 for every k; each draw may go into either
    // direction formula, so every one goes through both.
    const auto draw = [](std::int64_t k) { return static_cast<Real>(k) * 0x1p-24f; };
    expectSameOutcomes(
        std::int64_t{1} << 25,
        [&]<typename Ext>(Ext, std::int64_t i) -> Outcome {
            const Real r = draw(i >> 1);
            if ((i & 1) == 0)
                return roundToInt(load<Ext>(r) * load<Ext>(7800.0f) + load<Ext>(-3900.0f));
            return roundToInt(load<Ext>(r) * load<Ext>(4600.0f) + load<Ext>(-2300.0f));
        },
        [&](std::int64_t i) {
            return std::string((i & 1) == 0 ? "x" : "y") + " from draw " + std::to_string(i >> 1);
        });
}

TEST_F(Equivalence, EveryProjectionInput) {
    // The two halves of the projection are independent: each axis is swept
    // against every depth with the other direction at the centre, where its
    // half gives the centre line without any rounding.
    const std::int64_t xInputs = std::int64_t{kX.size()} * kDepths;
    const std::int64_t yInputs = std::int64_t{kY.size()} * kDepths;
    const auto input = [&](std::int64_t i, bool& isX, int& direction, Real& depth) {
        isX = i < xInputs;
        const std::int64_t j = isX ? i : i - xInputs;
        direction = (isX ? kX : kY).at(static_cast<int>(j / kDepths));
        depth = static_cast<Real>(kShallowest + j % kDepths);
    };
    expectSameOutcomes(
        xInputs + yInputs,
        [&]<typename Ext>(Ext, std::int64_t i) -> Outcome {
            bool isX = false;
            int direction = 0;
            Real depth = 0;
            input(i, isX, direction, depth);
            const auto d = static_cast<Integer>(direction);
            return isX ? app::project<Ext>(d, 100, depth).x : app::project<Ext>(160, d, depth).y;
        },
        [&](std::int64_t i) {
            bool isX = false;
            int direction = 0;
            Real depth = 0;
            input(i, isX, direction, depth);
            return std::string(isX ? "x " : "y ") + std::to_string(direction) + " at depth " +
                   std::to_string(depth);
        });
}

TEST_F(Equivalence, EveryColourInput) {
    // The colour goes in two steps: e from the x direction and the depth, then
    // the colour from e and the y direction. With y at the centre row the
    // colour is e + 30, which shows the first step on its own; the second is
    // then swept for every e that the first gives, with a pair that gives it.
    std::map<int, std::pair<int, int>> pairForE;  // e -> (x direction, depth)
    expectSameOutcomes(
        std::int64_t{kX.size()} * kDepths,
        [&]<typename Ext>(Ext, std::int64_t i) -> Outcome {
            return app::starColour<Ext>(static_cast<Integer>(kX.at(static_cast<int>(i / kDepths))),
                                        100, static_cast<Real>(kShallowest + i % kDepths));
        },
        [&](std::int64_t i) {
            return "x " + std::to_string(kX.at(static_cast<int>(i / kDepths))) + " at depth " +
                   std::to_string(kShallowest + i % kDepths);
        },
        [&](std::int64_t i, Outcome colour) {
            ASSERT_LT(colour, kError);
            pairForE.try_emplace(colour - 30, kX.at(static_cast<int>(i / kDepths)),
                                 static_cast<int>(kShallowest + i % kDepths));
        });
    ASSERT_GT(pairForE.size(), 700u);

    std::vector<std::pair<int, int>> pairs;
    for (const auto& entry : pairForE) pairs.push_back(entry.second);
    const auto count = static_cast<std::int64_t>(pairs.size()) * kY.size();
    expectSameOutcomes(
        count,
        [&]<typename Ext>(Ext, std::int64_t i) -> Outcome {
            const auto [x, depth] = pairs[static_cast<std::size_t>(i / kY.size())];
            return app::starColour<Ext>(
                static_cast<Integer>(x),
                static_cast<Integer>(kY.at(static_cast<int>(i % kY.size()))),
                static_cast<Real>(depth));
        },
        [&](std::int64_t i) {
            const auto [x, depth] = pairs[static_cast<std::size_t>(i / kY.size())];
            return "x " + std::to_string(x) + ", y " +
                   std::to_string(kY.at(static_cast<int>(i % kY.size()))) + " at depth " +
                   std::to_string(depth);
        });
}

TEST_F(Equivalence, InitialDepthsAndPaletteRamps) {
    const auto run = []<typename Ext>(Ext, Integer starCount) {
        testing_support::AttachedPc m;
        m.rt.setScreenMode(13);
        app::StarTable stars;
        app::allocateStars(m.rt, stars, app::kMaxStars - 1);
        for (Integer i = 0; i < app::kMaxStars; ++i) app::setInitialDepth<Ext>(stars, i);
        app::writePaletteRamp<Ext>(m.rt, starCount);
        const auto* depthBytes = reinterpret_cast<const std::uint8_t*>(stars.depth.data());
        std::vector<std::uint8_t> bytes(depthBytes, depthBytes + app::kMaxStars * sizeof(Real));
        for (const pc::Rgb6& entry : m.pc.vga.palette) {
            bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
        }
        return bytes;
    };
    for (const Integer count : std::initializer_list<Integer>{1, 666, 1760}) {
        EXPECT_EQ(run(HardwareExt{}, count), run(SoftwareExt{}, count)) << count << " stars";
    }
}

}  // namespace

#endif
