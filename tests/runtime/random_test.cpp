/*
 * Pins the generator's sequence: its 24-bit state after each step, and the float next() returns,
 * which is that state divided by 2^24.
 */
#include "runtime/random/random.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

TEST(Random, FirstTwelveValuesOfEveryRun) {
    constexpr std::uint32_t states[] = {0xB49EC3, 0x888E7A, 0x945B55, 0x4A20C4, 0x4D4C77, 0xC6555E,
                                        0x0396A9, 0xC2BEC8, 0xD0826B, 0xB58382, 0x0B9C3D, 0x69FE0C};
    runtime::Random random;
    for (const std::uint32_t expected : states) {
        const float r = random.next();
        EXPECT_EQ(random.state(), expected);
        EXPECT_EQ(r, static_cast<float>(expected) / 16777216.0f);
    }
}

TEST(Random, FirstValueBitPatternAndZeroState) {
    runtime::Random random;
    // The mantissa bits 0x349EC3 with the implied leading one give 0xB49EC3, the first state
    // above.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(random.next()), 0x3F349EC3u);
    random.setState(0);
    EXPECT_EQ(random.next(), 12820163.0f / 16777216.0f);
}

TEST(Random, FullPeriodReturnsToTheStart) {
    runtime::Random random;
    bool sawZero = false;
    for (std::uint32_t i = 0; i < (1u << 24); ++i) {
        const float r = random.next();
        // Zero is a legal state and must yield exactly 0.
        if (random.state() == 0) sawZero = r == 0.0f;
        // The largest state gives 1 - 2^-24, which a float holds without rounding up to 1.
        ASSERT_LT(r, 1.0f);
    }
    EXPECT_TRUE(sawZero);
    EXPECT_EQ(random.state(), runtime::kRandomStartState);
}

}  // namespace
