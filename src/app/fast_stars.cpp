#include "app/fast_stars.hpp"

#include <algorithm>
#include <type_traits>

namespace app::fast {

// Built for the wider vector units too where the processor has them (the
// results are the same bits: the same operations, rounded alike).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define STARFIELD_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define STARFIELD_VECTOR_CLONES
#endif

// The colour loop takes eight stars a step where vectors hold four floats
// (WebAssembly's): two vectors a step, whose square roots overlap, made that
// loop a tenth faster in the browser's engine.
#if defined(__wasm_simd128__)
#define STARFIELD_TWO_VECTORS_A_STEP _Pragma("clang loop vectorize_width(8)")
#else
#define STARFIELD_TWO_VECTORS_A_STEP
#endif

// The loops of a batch, with its count known to the compiler where the
// batch is full (as all but the last of a frame are): no remainder loops,
// and no run-time test of whether the arrays overlap (they never do).
template <typename Loops>
[[gnu::always_inline]] inline auto withCount(int count, const Loops& loops) {
    return count == kBatch ? loops(std::integral_constant<int, kBatch>{}) : loops(count);
}

// The double computation for the pixels that the float one left (in
// vector code, the least pixel tells whether there are any: none lies below
// kLeftToExtended); whether every pixel is given.
template <typename Count>
[[gnu::always_inline]] inline bool settleLeftPixels(const Integer* directionX,
                                                    const Integer* directionY, const Real* depth,
                                                    Count n, Integer* pixelX, Integer* pixelY,
                                                    Integer lowest) {
    if (lowest != kLeftToExtended) return true;
    bool all = true;
    for (int i = 0; i < n; ++i) {
        if (pixelX[i] == kLeftToExtended)
            pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
        if (pixelY[i] == kLeftToExtended)
            pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
        all &= (pixelX[i] != kLeftToExtended) & (pixelY[i] != kLeftToExtended);
    }
    return all;
}

STARFIELD_VECTOR_CLONES
bool projectStars(const Integer* __restrict directionX, const Integer* __restrict directionY,
                  const Real* __restrict depth, int count, Integer* __restrict pixelX,
                  Integer* __restrict pixelY) {
    return withCount(
        count, [&](auto n) __attribute__((always_inline)) {
            if constexpr (!kVectorUnit) {
                int left = 0;
                for (int i = 0; i < n; ++i) {
                    pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
                    pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
                    left |= (pixelX[i] == kLeftToExtended) | (pixelY[i] == kLeftToExtended);
                }
                return left == 0;
            }
            // The float computation for all in vector code, then the double one
            // for the few it is unsure of: most batches have none. (The least
            // pixel is found in a loop of its own, which the compiler keeps a
            // plain reduction.)
            for (int i = 0; i < n; ++i) {
                pixelX[i] = projectAxisInFloat(directionX[i], 160, depth[i]);
                pixelY[i] = projectAxisInFloat(directionY[i], 100, depth[i]);
            }
            Integer lowest = 0;
            for (int i = 0; i < n; ++i) lowest = std::min(lowest, std::min(pixelX[i], pixelY[i]));
            return settleLeftPixels(directionX, directionY, depth, n, pixelX, pixelY, lowest);
        });
}

STARFIELD_VECTOR_CLONES
bool drawnStars(const Integer* __restrict directionX, const Integer* __restrict directionY,
                const Real* __restrict depth, int count, Integer* __restrict pixelX,
                Integer* __restrict pixelY, Integer* __restrict colour) {
    if constexpr (!kVectorUnit) {
        const bool projected = projectStars(directionX, directionY, depth, count, pixelX, pixelY);
        bool coloured = true;
        for (int i = 0; i < count; ++i) {
            colour[i] = starColour(directionX[i], directionY[i], depth[i]);
            coloured &= colour[i] != kColourLeftToExtended;
        }
        return projected & coloured;
    }
    return withCount(
        count, [&](auto n) __attribute__((always_inline)) {
            // In two loops: one of both would hold more values than the
            // page's vector registers do.
            for (int i = 0; i < n; ++i) {
                pixelX[i] = projectAxisInFloat(directionX[i], 160, depth[i]);
                pixelY[i] = projectAxisInFloat(directionY[i], 100, depth[i]);
            }
            STARFIELD_TWO_VECTORS_A_STEP
            for (int i = 0; i < n; ++i)
                colour[i] = starColour(directionX[i], directionY[i], depth[i]);
            // No colour lies below kColourLeftToExtended either.
            Integer lowest = 0, lowestColour = 1;
            for (int i = 0; i < n; ++i) {
                lowest = std::min(lowest, std::min(pixelX[i], pixelY[i]));
                lowestColour = std::min(lowestColour, colour[i]);
            }
            return settleLeftPixels(directionX, directionY, depth, n, pixelX, pixelY, lowest) &
                   (lowestColour != kColourLeftToExtended);
        });
}

STARFIELD_VECTOR_CLONES
int advanceBatch(const Integer* __restrict pixelX, const Integer* __restrict pixelY,
                 Real* __restrict depth, int count, std::uint8_t* __restrict past) {
    return withCount(
        count, [&](auto size) __attribute__((always_inline)) {
            int left = 0;
            for (int i = 0; i < size; ++i) {
                left |= (pixelX[i] == kLeftToExtended) | (pixelY[i] == kLeftToExtended) |
                        !std::isfinite(depth[i]);
                past[i] = (pixelX[i] < 0) | (pixelX[i] > 320) | (pixelY[i] < 0) | (pixelY[i] > 200);
            }
            if (left == 0) {
                for (int i = 0; i < size; ++i) depth[i] += 1.0f;
                return static_cast<int>(size);
            }
            Real next = 0;
            int n = 0;
            while (n < size && pixelX[n] != kLeftToExtended && pixelY[n] != kLeftToExtended &&
                   advanced(depth[n], next))
                ++n;
            for (int i = 0; i < n; ++i) depth[i] += 1.0f;
            return n;
        });
}

// In two loops of one element type each, which the compiler can vectorise.
STARFIELD_VECTOR_CLONES
bool sameInputs(const Integer* __restrict directionX, const Integer* __restrict directionY,
                const Real* __restrict depth, const Integer* __restrict keptX,
                const Integer* __restrict keptY, const Real* __restrict keptDepth, int count) {
    return withCount(
        count, [&](auto n) __attribute__((always_inline)) {
            int differ = 0;
            for (int i = 0; i < n; ++i)
                differ |= (directionX[i] ^ keptX[i]) | (directionY[i] ^ keptY[i]);
            int unequal = 0;
            for (int i = 0; i < n; ++i) unequal += sameDepth(depth[i], keptDepth[i]) ? 0 : 1;
            return differ == 0 && unequal == 0;
        });
}

}  // namespace app::fast
