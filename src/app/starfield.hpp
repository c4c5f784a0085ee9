#pragma once
// The starfield program: flow, star table, spawning, projection, colour, palette ramp.

#include <vector>

#include "runtime/runtime.hpp"

namespace app {

using numeric::Integer;
using numeric::Real;
using runtime::Runtime;

inline constexpr Integer kMaxStars = 1760;

// Where drawFrame last drew each star, with the direction and depth it
// projected that pixel from: the next frame's erase projection has the same
// inputs and so the same pixel, which the frame takes from here in place of
// projecting the star twice. Kept by the host beside the program's memory.
struct DrawnPixels {
    std::vector<Integer> directionX, directionY, x, y;
    std::vector<Real> depth;  // NaN where nothing is kept: it matches no depth
};

// The star table: three parallel arrays indexed by star.
struct StarTable {
    runtime::Array<Integer> directionX;
    runtime::Array<Integer> directionY;
    runtime::Array<Real> depth;
    DrawnPixels drawn;
};

struct Pixel {
    Integer x = 0;
    Integer y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The star computations, on the star with the given index, in the extended
// arithmetic Ext (numeric::SoftwareExt, or numeric::HardwareExt where the host
// has one): the program picks one at its start and runs on it.
void allocateStars(Runtime& rt, StarTable& stars, Integer lastIndex);
template <typename Ext>
void spawn(Runtime& rt, StarTable& stars, Integer index);
template <typename Ext>
void setInitialDepth(StarTable& stars, Integer index);
template <typename Ext>
void respawn(Runtime& rt, StarTable& stars, Integer index);
template <typename Ext>
Pixel project(Integer directionX, Integer directionY, Real depth);
template <typename Ext>
Integer starColour(Integer directionX, Integer directionY, Real depth);

// The palette ramp, written through the palette data port.
template <typename Ext>
void writePaletteRamp(Runtime& rt, Integer starCount);

// One frame over every star: erase, advance, respawn, draw. Computed on the
// fast path of fast_stars.hpp wherever that gives the extended arithmetic's
// results, and in Ext elsewhere.
template <typename Ext>
void drawFrame(Runtime& rt, StarTable& stars, Integer lastIndex);
// The same frame all in Ext: what drawFrame must match.
template <typename Ext>
void drawFrameExtended(Runtime& rt, StarTable& stars, Integer lastIndex);

// The set-up of the animation: the star table spawned and given its depths,
// and the palette ramp.
template <typename Ext>
void setUpAnimation(Runtime& rt, StarTable& stars, Integer starCount);

// The program: prompt, set-up, frame loop, exit sequence. Never returns.
void runStarfield(Runtime& rt);

// Each arithmetic's instantiations are made once, in the logic's own file.
#define STARFIELD_APP_INSTANTIATIONS(prefix, Ext)                               \
    prefix template void spawn<Ext>(Runtime&, StarTable&, Integer);             \
    prefix template void setInitialDepth<Ext>(StarTable&, Integer);             \
    prefix template void respawn<Ext>(Runtime&, StarTable&, Integer);           \
    prefix template Pixel project<Ext>(Integer, Integer, Real);                 \
    prefix template Integer starColour<Ext>(Integer, Integer, Real);            \
    prefix template void writePaletteRamp<Ext>(Runtime&, Integer);              \
    prefix template void drawFrame<Ext>(Runtime&, StarTable&, Integer);         \
    prefix template void drawFrameExtended<Ext>(Runtime&, StarTable&, Integer); \
    prefix template void setUpAnimation<Ext>(Runtime&, StarTable&, Integer);

STARFIELD_APP_INSTANTIATIONS(extern, numeric::SoftwareExt)
#if STARFIELD_HARDWARE_EXTENDED
STARFIELD_APP_INSTANTIATIONS(extern, numeric::HardwareExt)
#endif

}  // namespace app
