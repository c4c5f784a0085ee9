/*
 * Checks the steps of the star animation one at a time and then through whole frames: spawning,
 * initial depth, projection, colour and palette. Each typed test is repeated for every arithmetic
 * in the support list, with the same expected numbers. The generator starts from the same state on
 * each new machine, so the first spawns are known values, and the frame tests rely on those found
 * by the spawn test. Stars are allocated by their last index, so 0 means one star.
 */
#include "app/starfield.hpp"

#include <gtest/gtest.h>

#include "runtime/display/display.hpp"
#include "runtime/random/random.hpp"
#include "support/machine.hpp"

namespace {

using app::Integer;
using app::Pixel;
using testing_support::AttachedPc;

}  // namespace

namespace app {
// Stands in the namespace of Pixel so that GoogleTest finds it by argument-dependent lookup and
// prints coordinates when a comparison fails.
void PrintTo(const Pixel& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace app

namespace {

// Every computation with each arithmetic the host has.
template <typename Ext>
struct Stars : ::testing::Test {
    AttachedPc machine_;
    // Refers into machine_, so it has to be declared after it.
    runtime::Runtime& rt_ = machine_.rt;
    app::StarTable stars_;
    std::uint32_t randomState() { return rt_.random().state(); }
    // The fixture's parts by name, for the test bodies.
    struct Parts {
        // References, so the copy made by a structured binding still reaches the fixture's own
        // machine and stars.
        AttachedPc& m;
        runtime::Runtime& rt;
        app::StarTable& stars;
    };
    Parts parts() { return {machine_, rt_, stars_}; }
};
TYPED_TEST_SUITE(Stars, testing_support::Arithmetics, testing_support::ArithmeticName);
template <typename Ext>
using Projection = Stars<Ext>;
TYPED_TEST_SUITE(Projection, testing_support::Arithmetics, testing_support::ArithmeticName);
template <typename Ext>
using StarColour = Stars<Ext>;
TYPED_TEST_SUITE(StarColour, testing_support::Arithmetics, testing_support::ArithmeticName);
template <typename Ext>
using PaletteRamp = Stars<Ext>;
TYPED_TEST_SUITE(PaletteRamp, testing_support::Arithmetics, testing_support::ArithmeticName);

// How many numbers the generator gave between two of its states.
int drawsBetween(std::uint32_t from, std::uint32_t to) {
    runtime::Random random;
    random.setState(from);
    int n = 0;
    // The limit ends the search when the second state is not reached; equal states give 0.
    while (random.state() != to && n < 100) {
        random.next();
        ++n;
    }
    return n;
}

TYPED_TEST(Stars, FirstSixDirectionsOfEveryRun) {
    using Ext = TypeParam;
    auto [m, rt, stars] = this->parts();
    app::allocateStars(rt, stars, 5);
    // One continuous sequence: each star goes on from the state the previous one left, so the rows
    // hold only in this order. Later tests reuse the first two.
    const struct {
        int x, y, draws;
    } expected[] = {{1603, 366, 3},  {-1641, -911, 2}, {2143, -2236, 2},
                    {2034, 1447, 2}, {1630, -2091, 2}, {-671, 1668, 2}};
    for (Integer i = 0; i < 6; ++i) {
        const std::uint32_t before = this->randomState();
        app::spawn<Ext>(rt, stars, i);
        const std::uint32_t after = this->randomState();
        EXPECT_EQ(stars.directionX[i], expected[i].x) << i;
        EXPECT_EQ(stars.directionY[i], expected[i].y) << i;
        EXPECT_EQ(drawsBetween(before, after), expected[i].draws) << i;
    }
}

TYPED_TEST(Stars, StaggeredInitialDepths) {
    using Ext = TypeParam;
    auto [m, rt, stars] = this->parts();
    app::allocateStars(rt, stars, 1759);
    // The values fit a third of the index, rounded, and never less than 40: 121 / 3 = 40.33 gives
    // 40, and 122 / 3 = 40.67 gives 41. Index 1759 is the last of the 1760 stars allowed.
    const std::pair<int, float> depths[] = {{0, 40},   {118, 40}, {119, 40},
                                            {121, 40}, {122, 41}, {1759, 586}};
    for (auto [index, depth] : depths) {
        app::setInitialDepth<Ext>(stars, static_cast<Integer>(index));
        EXPECT_EQ(stars.depth[static_cast<Integer>(index)], depth) << index;
    }
}

TYPED_TEST(Stars, RespawnResetsDepthAndDrawsAgain) {
    using Ext = TypeParam;
    auto [m, rt, stars] = this->parts();
    app::allocateStars(rt, stars, 0);
    stars.depth[0] = 150.0f;
    app::respawn<Ext>(rt, stars, 0);
    EXPECT_EQ(stars.depth[0], 40.0f);
    EXPECT_EQ(stars.directionX[0], 1603);
}

TYPED_TEST(Projection, PixelsOfTheExamples) {
    using Ext = TypeParam;
    // The rows agree with centre + (direction - centre) * depth * depth / 40600, the centre being
    // 160 across and 100 down. For 320 at depth 40 that is 160 + 6.3, so 166. Directions 363 and
    // -43 at depth 70 lie 24.5 either side of the centre, and both come out as 24. Pixels off the
    // screen are returned as they are, not clipped.
    const struct {
        int dx, dy;
        float depth;
        Pixel pixel;
    } cases[] = {
        {320, 200, 40, {166, 104}},  {0, 0, 40, {154, 96}},       {320, 200, 201, {319, 200}},
        {320, 200, 202, {321, 201}}, {-3900, -2300, 40, {0, 5}},  {1000, -800, 100, {367, -122}},
        {363, 100, 70, {184, 100}},  {-43, 100, 70, {136, 100}},  {459, 100, 149, {323, 100}},
        {1603, 366, 40, {217, 110}}, {1603, 366, 41, {220, 111}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " at " << c.depth);
        EXPECT_EQ(
            app::project<Ext>(static_cast<Integer>(c.dx), static_cast<Integer>(c.dy), c.depth),
            c.pixel);
    }
}

TYPED_TEST(Projection, DeepestFirstFrameErasesStayInRange) {
    using Ext = TypeParam;
    // Both results lie close to the ends of the 16-bit range, -32768 to 32767, but must not raise
    // an error.
    EXPECT_EQ(app::project<Ext>(-3772, 0, 568.0f).x, -31085);
    EXPECT_EQ(app::project<Ext>(3777, 0, 577.0f).x, 29820);
}

TYPED_TEST(Projection, DeepStarFarOutOverflowsTheConversion) {
    using Ext = TypeParam;
    // The column would be near -49000, below the 16-bit range, so the conversion raises run-time
    // error 6 instead of wrapping.
    EXPECT_EQ(testing_support::runtimeErrorOf([] { app::project<Ext>(-3900, 0, 700.0f); }), 6);
}

TYPED_TEST(StarColour, ColoursOfTheExamples) {
    using Ext = TypeParam;
    // Colours may exceed 255; the reduction to a byte comes only when the pixel is stored.
    const struct {
        int dx, dy;
        float depth;
        int colour;
    } cases[] = {{320, 200, 40, 136},
                 {320, 200, 201, 135},
                 {-3900, -2300, 40, 2564},
                 {-500, 1200, 60, 1138},
                 {1603, 366, 41, 423}};
    for (const auto& c : cases)
        EXPECT_EQ(
            app::starColour<Ext>(static_cast<Integer>(c.dx), static_cast<Integer>(c.dy), c.depth),
            c.colour)
            << c.dx << "," << c.dy << " at " << c.depth;
}

TYPED_TEST(PaletteRamp, GreyAndTheRedRampFor666) {
    using Ext = TypeParam;
    for (const int count : {5, 666}) {
        // A new machine for each count, so no entry can be left over from the other ramp.
        AttachedPc m;
        m.rt.setScreenMode(13);
        app::writePaletteRamp<Ext>(m.rt, static_cast<Integer>(count));
        for (int n = 0; n < 256; ++n) {
            // The level rises every four entries, one entry early: entry 3 gives 4 / 4 = 1 and
            // entry 254 gives 63. Entry 255 gives 64, which the six-bit mask turns into 0.
            const auto level = static_cast<std::uint8_t>(((n + 1) / 4) & 63);
            const pc::Rgb6 expected =
                count == 666 ? pc::Rgb6{level, 0, 0} : pc::Rgb6{level, level, level};
            ASSERT_EQ(m.pc.vga.palette[n], expected) << "entry " << n << " count " << count;
        }
        EXPECT_EQ(m.pc.vga.palette[3].red, 1);
        EXPECT_EQ(m.pc.vga.palette[254].red, 63);
        EXPECT_EQ(m.pc.vga.palette[255].red, 0);
        // After 256 entries the write position has come round to the first.
        EXPECT_EQ(m.pc.vga.paletteWriteEntry, 0);
    }
}

TYPED_TEST(Stars, FirstFrameErasesAndDrawsStarZero) {
    using Ext = TypeParam;
    auto [m, rt, stars] = this->parts();
    rt.setScreenMode(13);
    app::allocateStars(rt, stars, 0);
    app::spawn<Ext>(rt, stars, 0);
    app::setInitialDepth<Ext>(stars, 0);
    // Star 0 has direction (1603, 366) and depth 40, which projects to column 217, row 110. The
    // frame must clear that pixel even though nothing was drawn there before.
    m.pc.vga.picture[110 * 320 + 217] = 99;  // something under the erase
    app::drawFrame<Ext>(rt, stars, 0);
    EXPECT_EQ(m.pc.vga.picture[110 * 320 + 217], 0);
    // The star is drawn at its advanced depth of 41, and colour 423 is stored as its low byte,
    // 167.
    EXPECT_EQ(m.pc.vga.picture[111 * 320 + 220], 423 % 256);
    EXPECT_EQ(stars.depth[0], 41.0f);
}

TYPED_TEST(Stars, StarPastTwoEdgesRespawnsTwice) {
    using Ext = TypeParam;
    auto [m, rt, stars] = this->parts();
    rt.setScreenMode(13);
    app::allocateStars(rt, stars, 0);
    // Left of column 0 and below row 200 at depth 150.
    stars.directionX[0] = -3000;
    stars.directionY[0] = 2000;
    stars.depth[0] = 150.0f;
    // Confirms that the star really lies past both edges; otherwise the count of draws below would
    // prove nothing.
    const Pixel old = app::project<Ext>(-3000, 2000, 150.0f);
    ASSERT_LT(old.x, 0);
    ASSERT_GT(old.y, 200);
    const std::uint32_t before = this->randomState();
    app::drawFrame<Ext>(rt, stars, 0);
    // Two spawns: the first star's three draws, then the second's two.
    EXPECT_EQ(drawsBetween(before, this->randomState()), 5);
    // The second spawn's directions replace the first's, and the depth stays at 40 rather than
    // advancing to 41 in the same frame.
    EXPECT_EQ(stars.directionX[0], -1641);
    EXPECT_EQ(stars.directionY[0], -911);
    EXPECT_EQ(stars.depth[0], 40.0f);
}

}  // namespace
