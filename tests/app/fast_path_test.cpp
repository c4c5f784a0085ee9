// The frame's fast path against the extended arithmetic over every input of
// its domain: wherever it gives an answer, that answer is the extended one.
// The number of inputs it leaves to the extended arithmetic is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/fast_stars.hpp"
#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "support/machine.hpp"
#include "support/star_domain.hpp"

namespace {

using app::Integer;
using app::Real;
using numeric::DefaultExt;

// What one input gave: the fast path agreed, left it, or disagreed.
enum class Verdict { agreed, left, differed };

struct Tally {
    std::atomic<std::int64_t> agreed{0}, left{0}, differed{0};
};

// Runs judge(i) for every i in [0, count) over all cores; reports the first
// inputs that differ, and the fallbacks.
void sweep(const char* what, std::int64_t count, const std::function<Verdict(std::int64_t)>& judge,
           const std::function<std::string(std::int64_t)>& describe) {
    if (!app::fast::kAvailable) GTEST_SKIP() << "no double arithmetic for the fast path";
    Tally tally;
    std::atomic<int> reported{0};
    const auto workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::int64_t agreed = 0, left = 0, differed = 0;
            for (std::int64_t i = w; i < count; i += workers) {
                switch (judge(i)) {
                    case Verdict::agreed:
                        ++agreed;
                        break;
                    case Verdict::left:
                        ++left;
                        break;
                    case Verdict::differed:
                        ++differed;
                        if (reported++ < 10) ADD_FAILURE() << what << ": " << describe(i);
                        break;
                }
            }
            tally.agreed += agreed;
            tally.left += left;
            tally.differed += differed;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(tally.differed.load(), 0) << what;
    EXPECT_EQ(tally.agreed + tally.left + tally.differed, count);
    std::printf("%s: %lld inputs, %lld left to the extended arithmetic\n", what,
                static_cast<long long>(count), static_cast<long long>(tally.left.load()));
    testing::Test::RecordProperty(std::string(what) + " fallbacks", std::to_string(tally.left));
}

// The extended outcome: its value, or the run-time error's number past the
// Integer range.
template <typename Compute>
std::int32_t extendedOutcome(const Compute& compute) {
    try {
        return compute();
    } catch (const runtime::RuntimeError& e) {
        return (1 << 20) + e.number;
    }
}

template <typename Extended>
Verdict judge(Integer fast, Integer left, const Extended& extended) {
    if (fast == left) return Verdict::left;
    return extendedOutcome(extended) == fast ? Verdict::agreed : Verdict::differed;
}

// Both forms of a fast computation (the one for vector units and the one
// for processors without), each judged: the first verdict unless the
// other differs.
Verdict bothJudged(Verdict program, Verdict other) {
    return other == Verdict::differed ? other : program;
}

TEST(FastPath, EveryProjectionInput) {
    // The projection takes the depth only through its nearest whole number,
    // and so does its fast path, so the whole depths stand for all depths.
    // The other axis stays at the centre, where it needs no rounding.
    constexpr int kDirections = 2 * app::fast::kProjectionDirectionLimit + 1;
    constexpr int kWholeDepths = app::fast::kProjectionDepthLimit + 1;
    constexpr std::int64_t kPerAxis = std::int64_t{kDirections} * kWholeDepths;
    struct Input {
        bool x;
        Integer direction;
        Real depth;
    };
    const auto input = [](std::int64_t i) {
        const std::int64_t j = i % kPerAxis;
        return Input{i < kPerAxis,
                     static_cast<Integer>(j / kWholeDepths - app::fast::kProjectionDirectionLimit),
                     static_cast<Real>(j % kWholeDepths)};
    };
    sweep(
        "projection", 2 * kPerAxis,
        [&](std::int64_t i) {
            const Input in = input(i);
            const auto extended = [&] {
                return in.x ? app::project<DefaultExt>(in.direction, 100, in.depth).x
                            : app::project<DefaultExt>(160, in.direction, in.depth).y;
            };
            const Integer centre = in.x ? 160 : 100;
            return bothJudged(judge(app::fast::projectAxis(in.direction, centre, in.depth),
                                    app::fast::kLeftToExtended, extended),
                              judge(app::fast::projectAxisInDouble(in.direction, centre, in.depth),
                                    app::fast::kLeftToExtended, extended));
        },
        [&](std::int64_t i) {
            const Input in = input(i);
            return std::string(in.x ? "x " : "y ") + std::to_string(in.direction) + " at depth " +
                   std::to_string(in.depth);
        });
}

using testing_support::kDepths;
using testing_support::kShallowest;
using testing_support::kX;
using testing_support::kY;

// A direction of the program's domain as an Integer.
Integer xAt(std::int64_t k) {
    return static_cast<Integer>(kX.at(k));
}
Integer yAt(std::int64_t k) {
    return static_cast<Integer>(kY.at(k));
}

TEST(FastPath, EveryColourInput) {
    // In two steps as the colour goes: e from the x direction and the depth
    // (shown on its own with y at the centre row, where the colour is
    // e + 30), then every e that gives against every y direction.
    const auto colourJudge = [](Integer x, Integer y, Real depth) {
        const auto extended = [&] { return app::starColour<DefaultExt>(x, y, depth); };
        return bothJudged(judge(app::fast::starColourInFloat(x, y, depth),
                                app::fast::kColourLeftToExtended, extended),
                          judge(app::fast::starColourInIntegers(x, y, depth),
                                app::fast::kColourLeftToExtended, extended));
    };
    const std::int64_t firstCount = std::int64_t{kX.size()} * kDepths;
    sweep(
        "colour, first step", firstCount,
        [&](std::int64_t i) {
            return colourJudge(xAt(i / kDepths), 100, static_cast<Real>(kShallowest + i % kDepths));
        },
        [&](std::int64_t i) {
            return "x " + std::to_string(xAt(i / kDepths)) + " at depth " +
                   std::to_string(kShallowest + i % kDepths);
        });

    std::vector<std::pair<Integer, Real>> pairForE(1000, {0, -1.0f});
    for (std::int64_t i = 0; i < firstCount; ++i) {
        const Integer x = xAt(i / kDepths);
        const auto depth = static_cast<Real>(kShallowest + i % kDepths);
        const int e = app::starColour<DefaultExt>(x, 100, depth) - 30;
        ASSERT_LT(e, 1000);
        if (pairForE[static_cast<std::size_t>(e)].second < 0)
            pairForE[static_cast<std::size_t>(e)] = {x, depth};
    }
    std::erase_if(pairForE, [](const auto& p) { return p.second < 0; });
    ASSERT_GT(pairForE.size(), 700u);
    sweep(
        "colour, second step", static_cast<std::int64_t>(pairForE.size()) * kY.size(),
        [&](std::int64_t i) {
            const auto [x, depth] = pairForE[static_cast<std::size_t>(i / kY.size())];
            return colourJudge(x, yAt(i % kY.size()), depth);
        },
        [&](std::int64_t i) {
            const auto [x, depth] = pairForE[static_cast<std::size_t>(i / kY.size())];
            return "x " + std::to_string(x) + ", y " + std::to_string(yAt(i % kY.size())) +
                   " at depth " + std::to_string(depth);
        });
}

TEST(FastPath, ColoursAtTheBoundsOfTheFastPath) {
    // Beyond the frame's domain: the centre itself (a radicand of 0), the
    // largest distances the float radicands take and the first they leave,
    // depths that are not whole, too deep or negative (error 5).
    int agreed = 0;
    for (const int x : {160, 161, 159, 160 + 10237, 160 - 10237, 160 + 10238, 160 - 10238,
                        160 + 20482, 160 + 20483, 160 - 20483, -32768, 32767})
        for (const int y :
             {100, 101, 100 + 3547, 100 - 3547, 100 + 3548, 100 + 4096, 100 - 4097, -32768})
            for (const Real depth : {200.0f, 201.0f, 40.5f, 0.0f, -0.0f, -1.0f, 0x1p20f,
                                     0x1p20f + 1, 0x1p23f + 2, 0x1p24f + 2, -5.0f, 1e9f}) {
                const auto dx = static_cast<Integer>(x), dy = static_cast<Integer>(y);
                const auto extended = [&] { return app::starColour<DefaultExt>(dx, dy, depth); };
                const Verdict verdict =
                    bothJudged(judge(app::fast::starColourInFloat(dx, dy, depth),
                                     app::fast::kColourLeftToExtended, extended),
                               judge(app::fast::starColourInIntegers(dx, dy, depth),
                                     app::fast::kColourLeftToExtended, extended));
                EXPECT_NE(verdict, Verdict::differed) << x << ", " << y << " at depth " << depth;
                agreed += verdict == Verdict::agreed;
            }
    EXPECT_GT(agreed, 0);
}

TEST(FastPath, EveryRadicandsRoot) {
    // The colour's rounded roots over their whole ranges, against the
    // integer root: m rounds to itself below (m + 1/2)^2 = m^2 + m + 1/4.
    sweep(
        "root", std::int64_t{1} << 24,
        [](std::int64_t n) {
            auto m = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
            while (m * m > n) --m;
            while ((m + 1) * (m + 1) <= n) ++m;
            const std::int64_t nearest = n - m * m > m ? m + 1 : m;
            const bool inFloat =
                app::fast::nearestRoot(static_cast<float>(n)) == static_cast<float>(nearest);
            const bool inIntegers = app::fast::nearestRoot(static_cast<int>(n)) == nearest;
            const bool small =
                n >= std::int64_t{1} << 22 ||
                app::fast::nearestSmallRoot(static_cast<float>(n)) == static_cast<float>(nearest);
            return inFloat && inIntegers && small ? Verdict::agreed : Verdict::differed;
        },
        [](std::int64_t n) { return "root of " + std::to_string(n); });
}

TEST(FastPath, EverySpawnDraw) {
    // Every value of the generator, into either direction's formula.
    sweep(
        "spawn", std::int64_t{1} << 25,
        [](std::int64_t i) {
            const Real r = static_cast<Real>(i >> 1) * 0x1p-24f;
            const bool x = (i & 1) == 0;
            const Real scale = x ? 7800.0f : 4600.0f;
            const Real offset = x ? -3900.0f : -2300.0f;
            Integer direction = 0;
            if (!app::fast::spawnDirection(r, scale, offset, direction)) return Verdict::left;
            return extendedOutcome([&] {
                       return numeric::roundToInt(numeric::load<DefaultExt>(r) *
                                                      numeric::load<DefaultExt>(scale) +
                                                  numeric::load<DefaultExt>(offset));
                   }) == direction
                       ? Verdict::agreed
                       : Verdict::differed;
        },
        [](std::int64_t i) { return "draw " + std::to_string(i >> 1); });
}

TEST(FastPath, AdvancedDepthsOfEveryMagnitude) {
    // Not only the frame loop's whole depths: random bit patterns, so every
    // exponent and fraction meets the one-step sum.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    int checked = 0;
    for (int n = 0; n < 1 << 20; ++n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto bits = static_cast<std::uint32_t>(state >> 32);
        Real depth = 0;
        std::memcpy(&depth, &bits, sizeof depth);
        Real next = 0;
        if (!app::fast::advanced(depth, next)) {
            ASSERT_FALSE(std::isfinite(depth));
            continue;
        }
        const Real extended =
            numeric::storeReal(numeric::load<DefaultExt>(depth) + numeric::load<DefaultExt>(1.0f));
        ASSERT_EQ(std::memcmp(&next, &extended, sizeof next), 0) << depth;
        ++checked;
    }
    EXPECT_GT(checked, 1 << 19);
}

// Whole animations, frame by frame as the program draws them, on the fast
// path (with either arithmetic behind it) and all in the extended
// arithmetic: the same pictures, palette and generator state at the end.
struct Animation {
    std::array<std::uint8_t, pc::kPictureBytes> picture{};
    std::array<pc::Rgb6, 256> palette{};
    std::uint32_t randomState = 0;
    friend bool operator==(const Animation&, const Animation&) = default;
};

template <typename Fallback>
Animation animate(Integer starCount, int frames, bool extended) {
    testing_support::AttachedPc m;
    m.rt.setScreenMode(13);
    app::StarTable stars;
    app::setUpAnimation<Fallback>(m.rt, stars, starCount);
    const auto lastIndex = static_cast<Integer>(starCount - 1);
    for (int f = 0; f < frames; ++f) {
        if (extended)
            app::drawFrameExtended<Fallback>(m.rt, stars, lastIndex);
        else
            app::drawFrame<Fallback>(m.rt, stars, lastIndex);
    }
    return {m.pc.vga.picture, m.pc.vga.palette, m.rt.random().state()};
}

class WholeRuns : public testing::TestWithParam<int> {};

TEST_P(WholeRuns, FastFramesMatchExtendedFrames) {
    const auto stars = static_cast<Integer>(GetParam());
    constexpr int kFrames = 5000;
    const Animation extended = animate<DefaultExt>(stars, kFrames, true);
    EXPECT_TRUE(animate<DefaultExt>(stars, kFrames, false) == extended);
    if constexpr (!numeric::isSoftware<DefaultExt>) {
        EXPECT_TRUE(animate<numeric::SoftwareExt>(stars, kFrames, false) == extended) << "NO87=";
    }
    EXPECT_NE(extended.randomState, runtime::kRandomStartState);
}
INSTANTIATE_TEST_SUITE_P(Stars, WholeRuns, testing::Values(1, 666, 1760));

// The frame erases a star where it drew it only while the star keeps the
// direction and depth that pixel came from: a table changed between frames
// (as a test or a debugger may change it) is projected afresh, in a batch
// and in the star-by-star path that a non-finite depth takes.
TEST(FastFrames, ATableChangedBetweenFramesIsErasedWhereItNowProjects) {
    testing_support::AttachedPc fastMachine, extendedMachine;
    app::StarTable fastStars, extendedStars;
    constexpr Integer kCount = 200;
    for (auto* m : {&fastMachine, &extendedMachine}) m->rt.setScreenMode(13);
    app::setUpAnimation<DefaultExt>(fastMachine.rt, fastStars, kCount);
    app::setUpAnimation<DefaultExt>(extendedMachine.rt, extendedStars, kCount);
    const auto frames = [&](int count) {
        for (int f = 0; f < count; ++f) {
            app::drawFrame<DefaultExt>(fastMachine.rt, fastStars, kCount - 1);
            app::drawFrameExtended<DefaultExt>(extendedMachine.rt, extendedStars, kCount - 1);
        }
    };
    frames(20);
    for (app::StarTable* stars : {&fastStars, &extendedStars}) {
        stars->depth[3] = stars->depth[3] + 30.0f;
        stars->directionX[70] = static_cast<Integer>(-stars->directionX[70]);
        stars->directionY[130] = static_cast<Integer>(stars->directionY[130] + 400);
        stars->depth[150] = INFINITY;  // an error, and then no more frames
    }
    EXPECT_EQ(fastMachine.pc.vga.picture, extendedMachine.pc.vga.picture);
    // The error's number and where it was raised.
    const auto outcome = [](auto frame) -> runtime::RuntimeError {
        try {
            frame();
        } catch (const runtime::RuntimeError& e) {
            return e;
        }
        return {};
    };
    const runtime::RuntimeError fastError =
        outcome([&] { app::drawFrame<DefaultExt>(fastMachine.rt, fastStars, kCount - 1); });
    const runtime::RuntimeError extendedError = outcome(
        [&] { app::drawFrameExtended<DefaultExt>(extendedMachine.rt, extendedStars, kCount - 1); });
    EXPECT_NE(static_cast<int>(extendedError.number), 0);
    EXPECT_EQ(fastError.number, extendedError.number);
    EXPECT_EQ(fastError.address.segment, extendedError.address.segment);
    EXPECT_EQ(fastError.address.offset, extendedError.address.offset);
    EXPECT_EQ(fastMachine.pc.vga.picture, extendedMachine.pc.vga.picture);
    EXPECT_EQ(fastMachine.rt.random().state(), extendedMachine.rt.random().state());
}

}  // namespace
