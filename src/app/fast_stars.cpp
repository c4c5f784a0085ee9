#include "app/fast_stars.hpp"

namespace app::fast {

// Built for the wider vector units too where the processor has them (the
// results are the same bits: the same operations, rounded alike).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define STARFIELD_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define STARFIELD_VECTOR_CLONES
#endif

STARFIELD_VECTOR_CLONES
void projectStars(const Integer* directionX, const Integer* directionY, const Real* depth,
                  int count, Integer* pixelX, Integer* pixelY) {
    if constexpr (!kVectorUnit) {
        for (int i = 0; i < count; ++i) {
            pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
            pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
        }
        return;
    }
    // The float computation for all in vector code, then the double one
    // for the few it is unsure of.
    for (int i = 0; i < count; ++i) {
        pixelX[i] = projectAxisInFloat(directionX[i], 160, depth[i]);
        pixelY[i] = projectAxisInFloat(directionY[i], 100, depth[i]);
    }
    for (int i = 0; i < count; ++i) {
        if (pixelX[i] == kLeftToExtended)
            pixelX[i] = projectAxisInDouble(directionX[i], 160, depth[i]);
        if (pixelY[i] == kLeftToExtended)
            pixelY[i] = projectAxisInDouble(directionY[i], 100, depth[i]);
    }
}

STARFIELD_VECTOR_CLONES
void starColours(const Integer* directionX, const Integer* directionY, const Real* depth, int count,
                 Integer* colour) {
    for (int i = 0; i < count; ++i) colour[i] = starColour(directionX[i], directionY[i], depth[i]);
}

STARFIELD_VECTOR_CLONES
bool allAdvance(const Integer* pixelX, const Integer* pixelY, const Real* depth, int count) {
    int left = 0;
    for (int i = 0; i < count; ++i)
        left |= (pixelX[i] == kLeftToExtended) | (pixelY[i] == kLeftToExtended);
    int infinite = 0;
    for (int i = 0; i < count; ++i) infinite += std::isfinite(depth[i]) ? 0 : 1;
    return left == 0 && infinite == 0;
}

STARFIELD_VECTOR_CLONES
void advanceAll(Real* depth, int count) {
    for (int i = 0; i < count; ++i) depth[i] += 1.0f;
}

STARFIELD_VECTOR_CLONES
bool anyPastEdge(const Integer* pixelX, const Integer* pixelY, int count) {
    int past = 0;
    for (int i = 0; i < count; ++i)
        past |= (pixelX[i] < 0) | (pixelX[i] > 320) | (pixelY[i] < 0) | (pixelY[i] > 200);
    return past != 0;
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
