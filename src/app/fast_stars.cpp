#include "app/fast_stars.hpp"

#include <algorithm>

namespace app::fast {

// Built for the wider vector units too where the processor has them (the
// results are the same bits: the same operations, rounded alike).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define STARFIELD_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define STARFIELD_VECTOR_CLONES
#endif

STARFIELD_VECTOR_CLONES
bool projectStars(const Integer* directionX, const Integer* directionY, const Real* depth,
                  int count, Integer* pixelX, Integer* pixelY) {
    if constexpr (!kVectorUnit) {
        int left = 0;
        for (int i = 0; i < count; ++i) {
            pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
            pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
            left |= (pixelX[i] == kLeftToExtended) | (pixelY[i] == kLeftToExtended);
        }
        return left == 0;
    }
    // The float computation for all in vector code, then the double one
    // for the few it is unsure of: most batches have none. No pixel lies
    // below kLeftToExtended, so the least one tells.
    // (A loop of its own, which the compiler keeps a plain reduction.)
    for (int i = 0; i < count; ++i) {
        pixelX[i] = projectAxisInFloat(directionX[i], 160, depth[i]);
        pixelY[i] = projectAxisInFloat(directionY[i], 100, depth[i]);
    }
    Integer lowest = 0;
    for (int i = 0; i < count; ++i) lowest = std::min(lowest, std::min(pixelX[i], pixelY[i]));
    if (lowest != kLeftToExtended) return true;
    bool all = true;
    for (int i = 0; i < count; ++i) {
        if (pixelX[i] == kLeftToExtended)
            pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
        if (pixelY[i] == kLeftToExtended)
            pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
        all &= (pixelX[i] != kLeftToExtended) & (pixelY[i] != kLeftToExtended);
    }
    return all;
}

STARFIELD_VECTOR_CLONES
bool starColours(const Integer* directionX, const Integer* directionY, const Real* depth, int count,
                 Integer* colour) {
    // No colour lies below kColourLeftToExtended either.
    for (int i = 0; i < count; ++i) colour[i] = starColour(directionX[i], directionY[i], depth[i]);
    Integer lowest = 1;
    for (int i = 0; i < count; ++i) lowest = std::min(lowest, colour[i]);
    return lowest != kColourLeftToExtended;
}

STARFIELD_VECTOR_CLONES
int advanceBatch(const Integer* pixelX, const Integer* pixelY, Real* depth, int count,
                 std::uint8_t* past) {
    int left = 0;
    for (int i = 0; i < count; ++i) {
        left |= (pixelX[i] == kLeftToExtended) | (pixelY[i] == kLeftToExtended) |
                !std::isfinite(depth[i]);
        past[i] = (pixelX[i] < 0) | (pixelX[i] > 320) | (pixelY[i] < 0) | (pixelY[i] > 200);
    }
    int n = count;
    if (left != 0) {
        Real next = 0;
        n = 0;
        while (n < count && pixelX[n] != kLeftToExtended && pixelY[n] != kLeftToExtended &&
               advanced(depth[n], next))
            ++n;
    }
    for (int i = 0; i < n; ++i) depth[i] += 1.0f;
    return n;
}

// In two loops of one element type each, which the compiler can vectorise.
STARFIELD_VECTOR_CLONES
bool sameInputs(const Integer* directionX, const Integer* directionY, const Real* depth,
                const Integer* keptX, const Integer* keptY, const Real* keptDepth, int count) {
    int differ = 0;
    for (int i = 0; i < count; ++i)
        differ |= (directionX[i] ^ keptX[i]) | (directionY[i] ^ keptY[i]);
    int unequal = 0;
    for (int i = 0; i < count; ++i) unequal += depth[i] == keptDepth[i] ? 0 : 1;
    return differ == 0 && unequal == 0;
}

}  // namespace app::fast
