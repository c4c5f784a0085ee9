#pragma once
// The frame's star computations in plain floats and doubles, where they equal the extended
// arithmetic's.

// The star computations of the frame in ordinary float and double
// arithmetic, for the inputs where that gives exactly what the extended
// arithmetic gives. Each
// function answers false where it cannot vouch for that, and the caller then
// asks the extended arithmetic (which also raises any run-time error). They
// never touch the x87 unit, so a run with NO87= stays off it.
//
// Only the projection needs a sweep for its proof: tests/app/fast_path_test
// runs every input of its domain against the extended arithmetic. The other
// proofs are short and stand beside their functions.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "runtime/numeric/numeric.hpp"

namespace app::fast {

using numeric::Integer;
using numeric::Real;

// Float and double arithmetic are only ordinary when the compiler
// evaluates them in their own formats (not in the x87's registers, as on
// i386 without SSE). Elsewhere the frame keeps to the extended arithmetic.
inline constexpr bool kAvailable = FLT_EVAL_METHOD == 0;

// Whether the processor has a vector unit the compiler uses (32-bit Arm's
// baseline has none). Without one the frame takes the computations that
// need the fewest floating-point operations, star by star.
#if defined(__x86_64__) || defined(__SSE2__) || defined(__aarch64__) || \
    defined(__wasm_simd128__) || defined(__ARM_NEON)
inline constexpr bool kVectorUnit = true;
#else
inline constexpr bool kVectorUnit = false;
#endif

// Where the projection's batches become vector code of doubles (x86's and
// WebAssembly's), computing both sides of its one choice and picking one
// pays. On Arm (32-bit Arm has no vectors of doubles, and 64-bit Arm's two
// lanes gained nothing in the measurements) the branch, which skips the
// work for all but the few stars near a half, costs less.
#if defined(__x86_64__) || defined(__SSE2__) || defined(__wasm_simd128__)
inline constexpr bool kBranchlessProjection = true;
#else
inline constexpr bool kBranchlessProjection = false;
#endif

// x rounded to the nearest whole number, ties to even, for |x| < 2^51: the
// sum's rounding does it, with no library call and no mode switch.
inline double nearestEven(double x) {
    constexpr double kShifter = 0x1.8p52;
    return (x + kShifter) - kShifter;
}

// Whether a depth has the same bits as the one kept for it and is no NaN, in
// integers (a NaN's pattern without its sign lies above the infinity's).
inline bool sameDepth(Real depth, Real kept) {
    const auto bits = std::bit_cast<std::uint32_t>(depth);
    return (bits == std::bit_cast<std::uint32_t>(kept)) & ((bits & 0x7FFFFFFF) <= 0x7F800000);
}

// The whole number w held by the float w + 0x1.8p23 for |w| below 2^22, in
// integers: from 2^23 the floats are the whole numbers, a unit a step, so
// the sum's bits are those of 0x1.8p23 plus w.
inline int wholeBits(float shifted) {
    return std::bit_cast<int>(shifted) - std::bit_cast<int>(0x1.8p23f);
}

// The domain of the projection's fast path, swept whole by the tests.
inline constexpr int kProjectionDirectionLimit = 4096;  // |direction| at most this
inline constexpr int kProjectionDepthLimit = 640;       // rounded depth 0 up to this

// The depth's nearest whole number (ties to even) where that is 0 to
// kProjectionDepthLimit, and -1 elsewhere, with no floating-point
// comparison (which costs most where there is no vector unit). The float
// sum rounds any depth below 2^22 to a whole number; the bit patterns of
// the floats from +0 up to the limit are the numbers up to its pattern, and
// no other float's is (a negative one, -0 included, has the sign bit, and a
// NaN lies above the infinities).
inline int wholeDepth(Real depth) {
    constexpr float kShifter = 0x1.8p23f;
    const float zi = (depth + kShifter) - kShifter;
    constexpr auto kLimit = static_cast<float>(kProjectionDepthLimit);
    const bool taken = std::bit_cast<std::uint32_t>(zi) <= std::bit_cast<std::uint32_t>(kLimit);
    return static_cast<int>(taken ? zi : -1.0f);
}

// What the batches give where the fast path leaves a star to the extended
// arithmetic: values that no answer can take. A pixel is at most 32767 from
// 0; a colour is a root from 0 to 32767 plus 30, in 16 bits.
inline constexpr Integer kLeftToExtended = -32768;
inline constexpr Integer kColourLeftToExtended = 0;

// One axis of the projection: centre - (Zi^2 * u) / 203 on the low side of
// the centre, (Zi^2 * u) / 203 + centre on the other, u being the stored
// spread |direction - centre| / 200 and Zi the rounded depth. Written
// without branches, as centre + Zi^2 * u' / 203 with u' the spread signed
// by the side (negation commutes with every rounding here), so that a loop
// over many stars becomes vector code.
//
// The spread is the Real nearest to the quotient on either path: the
// quotient of an integer by 200 lies at least 1/400 of a Real's unit away
// from every halfway point between two Reals (or is a Real), far beyond what
// any of the roundings on the way can move it. Zi^2 * u is exact in double
// (at most 44 bits). The rest is rounded differently from the extended
// arithmetic, by less than 2^-40 here, which can only matter where the
// result lies within a Real's unit of a halfway point between two integers:
// there the stored Real decides the pixel. Such positions are left to the
// extended arithmetic, except exact halves (common), which are recognised
// exactly and go to the even pixel as the extended arithmetic sends them.
inline Integer projectAxisInDouble(Integer direction, Integer centre, Real depth) {
    const int zi = wholeDepth(depth);
    const double spread = static_cast<float>(direction - centre) / 200.0f;
    const double product = static_cast<double>(zi * zi) * spread;
    const double position = centre + product * (1.0 / 203);
    const double whole = nearestEven(position);
    const double offset = std::fabs(position - whole);
    // |position| is below 2^19 for any Integer direction and a depth taken.
    int pixel = static_cast<int>(whole);
    // offset < 1/2 - (|pixel| + 2) 2^-22, which asks a little more than
    // 1/2 - (|position| + 1) 2^-22, compared in integers (a whole number is
    // below the truncated offset 2^31 exactly when it is below that).
    bool certain = static_cast<int>(offset * 0x1p31) < (1 << 30) - (std::abs(pixel) + 2) * (1 << 9);
    // Near a half, only an exact one is certain. Its distance from the
    // centre is a multiple of 1/2 below 2^19, so 203 times it is exact, and
    // so is the comparison.
    if (kBranchlessProjection || !certain) {
        const double half = whole + (position < whole ? -0.5 : 0.5);
        const bool exactHalf = (half - centre) * 203 == product;
        pixel = certain ? pixel : static_cast<int>(nearestEven(half));
        certain = certain | exactHalf;
    }
    // Bitwise, so that nothing more branches.
    const bool ok = (direction >= -kProjectionDirectionLimit) &
                    (direction <= kProjectionDirectionLimit) & (zi >= 0) & certain &
                    (std::abs(pixel) <= 32767);
    return static_cast<Integer>(ok ? pixel : kLeftToExtended);
}

// The same axis in float, for most stars: kLeftToExtended where it cannot
// be sure, and then the double computation above answers. The spread, a
// product with 1/200 rounded, differs from the stored Real u by less than
// 2^-22 of it (u is the quotient rounded once, the product twice), Zi^2 is
// exact, and with the three roundings after it the position p lies within
// (|p| + 160) 2^-21 of the exact centre + Zi^2 * u / 203; the extended
// arithmetic's sx, stored as a Real, lies within |p| 2^-24 of that.
// So where the nearest half lies farther than (|p| + 160) 2^-20 from p, no
// half lies between p and sx, and both round to the same pixel w. The test
// asks for a little more: offset + |w| 2^-20 below 1/2 - 161.5 2^-20, where
// |w| is at least |p| - 1/2 and the sum's rounding is below 2^-25. Every
// test is one of floats, so that the vector code needs no narrower masks.
//
// The difference from the centre is taken in int and converted from there
// (both are exact), and the pixel read from the bits of the rounding sum:
// a vector of 16-bit integers has no conversion to floats in WebAssembly,
// and its conversion of floats to integers costs several instructions.
inline Integer projectAxisInFloat(Integer direction, Integer centre, Real depth) {
    constexpr float kShifter = 0x1.8p23f;  // rounds a float below 2^22 to a whole one
    const float zi = (depth + kShifter) - kShifter;
    const auto fromCentre = static_cast<float>(static_cast<int>(direction) - centre);
    const float along = fromCentre + static_cast<float>(centre);
    const float spread = fromCentre * (1.0f / 200);
    const float position = static_cast<float>(centre) + zi * zi * spread * (1.0f / 203);
    const float shifted = position + kShifter;
    const float whole = shifted - kShifter;
    const float size = std::fabs(whole);
    const float offset = std::fabs(position - whole);
    const bool ok = (std::fabs(along) <= kProjectionDirectionLimit) & (zi >= 0) &
                    (zi <= kProjectionDepthLimit) &
                    (offset + size * 0x1p-20f < 0.5f - 161.5f * 0x1p-20f) & (size <= 32767);
    return static_cast<Integer>(ok ? wholeBits(shifted) : kLeftToExtended);
}

// One axis of the projection, or kLeftToExtended.
inline Integer projectAxis(Integer direction, Integer centre, Real depth) {
    if constexpr (!kVectorUnit) return projectAxisInDouble(direction, centre, depth);
    const Integer pixel = projectAxisInFloat(direction, centre, depth);
    return pixel != kLeftToExtended ? pixel : projectAxisInDouble(direction, centre, depth);
}

// The whole number nearest to the square root of a whole number n below
// 2^24, in float. The root of a whole number is never a half (it is whole
// or irrational, and (m + 1/2)^2 is not whole). The float root s is rounded
// correctly, and rounding keeps order and leaves floats alone; every m + 1/2
// below 2^12 is a float, so s lies on the same side of each as the root, or
// on it. So s's nearest whole number is the root's unless s is a half, and
// then the root lies above s exactly when n > (s - 1/2)(s + 1/2), a product
// of whole numbers below 2^13 that is even, and so exact below 2^25.
inline float nearestRoot(float n) {
    constexpr float kShifter = 0x1.8p23f;
    const float s = std::sqrt(n);
    const float m = (s + kShifter) - kShifter;
    const float below = s - 0.5f;
    const float onHalf = n > below * (below + 1) ? below + 1 : below;
    return std::fabs(s - m) == 0.5f ? onHalf : m;
}

// The whole number nearest to the square root of a whole number n below
// 2^22, in float, with nothing to put right: the float root s, below 2^11,
// is within 2^-14 of the root, and the root lies farther than that from
// every half (n is at least 1/4 from (k + 1/2)^2, so the root at least
// 1/4 / (2^11 + k + 1/2) > 2^-14 from k + 1/2), so s rounds as the root does.
inline float nearestSmallRoot(float n) {
    constexpr float kShifter = 0x1.8p23f;
    return (std::sqrt(n) + kShifter) - kShifter;
}

// The star colour, or kColourLeftToExtended, in float with whole numbers
// only. The horizontal distance h divided by 5 is never a half and lies at
// least 1/10 away from one, so the float product with 0.2 (within 2^-8 of
// it) has the same nearest whole number d. Taken for h up to 10237 (d at
// most 2047), a vertical distance v up to 3547 and a whole depth z from 0:
// the first radicand d^2 + 200 - z is then a whole number below 2^22, its
// root e at most 2048, and e^2 + v^2 a whole number below 2^24, all exact in
// float. (Every float from 2^23 is whole; 200 - z may round there, but the
// radicand stays below 0.) The extended arithmetic's root of a radicand is
// rounded to 64 bits, far inside the 1 / (8 sqrt(n) + 4) that separates it
// from every half, so it rounds to the whole number nearest the exact root,
// as nearestSmallRoot and nearestRoot do. A depth that is not whole or below
// 0, a negative radicand (error 5 in the extended arithmetic) and
// directions farther out (never in the frame, whose directions stay within
// 4060 and 2400 of the centre) are left.
inline Integer starColourInFloat(Integer directionX, Integer directionY, Real depth) {
    constexpr float kShifter = 0x1.8p23f;
    const bool whole = (((depth + kShifter) - kShifter) == depth) & (depth >= 0);
    const float z = whole ? depth : 0.0f;
    const int h = std::abs(directionX - 160);
    const int v = std::abs(directionY - 100);
    const float d = (static_cast<float>(h) * 0.2f + kShifter) - kShifter;
    const float first = d * d + (200 - z);
    const bool firstOk = first >= 0;
    const float e = nearestSmallRoot(firstOk ? first : 0.0f);
    const auto vertical = static_cast<float>(v);
    const float r = nearestRoot(e * e + vertical * vertical);
    const bool ok = whole & firstOk & (h <= 10237) & (v <= 3547);
    // (r + 30 is whole and below 2^13: its bits in the rounding sum give it.)
    return static_cast<Integer>(ok ? wholeBits((r + 30) + kShifter) : kColourLeftToExtended);
}

// The same in integers, with float roots only, for processors without a
// vector unit. (h + 2) / 5 is the nearest whole number of h / 5, never a
// half; the radicands are those above, in int, and each root is
// nearestSmallRoot's or nearestRoot's, the latter's two tests in integers.
inline int nearestRoot(int n) {
    constexpr float kShifter = 0x1.8p23f;
    const int m = static_cast<int>((std::sqrt(static_cast<float>(n)) + kShifter) - kShifter);
    const int square = m * m;
    const bool above = (square - m >= n) & (m > 0);
    const bool below = square + m < n;
    return above ? m - 1 : below ? m + 1 : m;
}
inline Integer starColourInIntegers(Integer directionX, Integer directionY, Real depth) {
    constexpr float kShifter = 0x1.8p23f;
    // Whole from +0 to 2^24, told by the bit patterns as in wholeDepth
    // (with no floating-point comparison).
    const auto bits = std::bit_cast<std::uint32_t>(depth);
    const auto rounded = std::bit_cast<std::uint32_t>((depth + kShifter) - kShifter);
    const bool whole = (rounded == bits) & (bits <= std::bit_cast<std::uint32_t>(0x1p24f));
    const int z = static_cast<int>(whole ? depth : 0.0f);
    const int h = std::abs(directionX - 160);
    const int v = std::abs(directionY - 100);
    const int d = (h + 2) / 5;
    const int first = d * d + (200 - z);
    const bool firstOk = first >= 0;
    const auto e = static_cast<int>(nearestSmallRoot(static_cast<float>(firstOk ? first : 0)));
    const int r = nearestRoot(e * e + v * v);
    const bool ok = whole & firstOk & (h <= 10237) & (v <= 3547);
    return static_cast<Integer>(ok ? r + 30 : kColourLeftToExtended);
}

// The star colour, or kColourLeftToExtended.
inline Integer starColour(Integer directionX, Integer directionY, Real depth) {
    if constexpr (kVectorUnit) return starColourInFloat(directionX, directionY, depth);
    return starColourInIntegers(directionX, directionY, depth);
}

// The frame computes its stars in batches of this many (the last one
// shorter), so that the arithmetic becomes vector code.
inline constexpr int kBatch = 64;

// Many stars at once, in the order of the arrays, with kLeftToExtended or
// kColourLeftToExtended where the extended arithmetic must answer. Vector code where
// the processor has it. The projection gives both axes at once, sharing
// the depth's rounding. Each answers whether it gave every value, so that
// the caller can skip looking for the ones it left.
bool projectStars(const Integer* directionX, const Integer* directionY, const Real* depth,
                  int count, Integer* pixelX, Integer* pixelY);
// The pixels and the colours at once.
bool drawnStars(const Integer* directionX, const Integer* directionY, const Real* depth, int count,
                Integer* pixelX, Integer* pixelY, Integer* colour);

// For a batch: how many stars from its start have an erase pixel (none is
// kLeftToExtended) and a depth that advanced() takes; those depths advanced
// as advanced() advances them, and past[k] nonzero for those whose erase
// pixel lies past an edge, where the frame respawns the star. past needs
// room for count rounded up to a multiple of 8 (the frame reads it a word
// at a time).
int advanceBatch(const Integer* pixelX, const Integer* pixelY, Real* depth, int count,
                 std::uint8_t* past);

// Whether each of count stars has the direction and depth given beside it,
// bit for bit, the depth not a NaN (which stands for none kept).
bool sameInputs(const Integer* directionX, const Integer* directionY, const Real* depth,
                const Integer* keptX, const Integer* keptY, const Real* keptDepth, int count);

// A spawn direction, r * scale + offset rounded to an Integer, for a draw r
// of the generator (a multiple of 2^-24 in [0, 1)) and a scale and offset
// that are whole numbers below 2^13, the scale with at most ten significant
// bits: the product then has at most 34 significant bits, the sum none below
// 2^-24 and none above 2^13, so both are exact in double as in the extended
// format, and the one rounding to an Integer is the same.
inline bool spawnDirection(Real r, double scale, double offset, Integer& direction) {
    const double units = static_cast<double>(r) * 0x1p24;
    if (!(units >= 0 && units < 0x1p24) || nearestEven(units) != units) return false;
    direction = static_cast<Integer>(nearestEven(r * scale + offset));
    return true;
}

// The depth advanced by one. The sum of two Reals is exact in the extended
// format unless their exponents lie more than 40 apart, and then the smaller
// is too small to bring the sum near a halfway point between two Reals; so
// the extended sum stored as a Real is the Real sum, which cannot overflow
// for a finite depth.
inline bool advanced(Real depth, Real& next) {
    if (!std::isfinite(depth)) return false;
    next = depth + 1.0f;
    return true;
}

}  // namespace app::fast
