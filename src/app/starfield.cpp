#include "app/starfield.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/fast_stars.hpp"

namespace app {

using numeric::load;
using numeric::roundToInt;
using numeric::storeReal;
using numeric::toReal;

void allocateStars(Runtime& rt, StarTable& stars, Integer lastIndex) {
    rt.allocateArray(0, lastIndex, 2, stars.directionX.descriptor());
    rt.allocateArray(0, lastIndex, 2, stars.directionY.descriptor());
    rt.allocateArray(0, lastIndex, 4, stars.depth.descriptor());
}

namespace {

// A spawn's two rejection loops, each draw turned into a direction by
// direction(r, scale, offset).
template <typename Direction>
void spawnWith(Runtime& rt, StarTable& stars, Integer i, const Direction& direction) {
    Integer x = 0;
    do {
        x = direction(rt.nextRandom(), 7800.0f, -3900.0f);
    } while (x > 0 && x < 320);
    stars.directionX[i] = x;
    Integer y = 0;
    do {
        y = direction(rt.nextRandom(), 4600.0f, -2300.0f);
    } while (y > 0 && y < 200);
    stars.directionY[i] = y;
}

template <typename Ext>
Integer extendedDirection(Real r, Real scale, Real offset) {
    return roundToInt(load<Ext>(r) * load<Ext>(scale) + load<Ext>(offset));
}

// The same, kept out of the fast path's spawns, which never need it: inlined
// there, the coprocessor's loads of its constants would be made on every
// spawn.
template <typename Ext>
[[gnu::noinline, gnu::cold]] Integer extendedDirectionApart(Real r, Real scale, Real offset) {
    return extendedDirection<Ext>(r, scale, offset);
}

}  // namespace

template <typename Ext>
void spawn(Runtime& rt, StarTable& stars, Integer i) {
    spawnWith(rt, stars, i, extendedDirection<Ext>);
}

template <typename Ext>
void setInitialDepth(StarTable& stars, Integer i) {
    Integer q = roundToInt(toReal<Ext>(i) / load<Ext>(3.0f));
    if (q < 40) q = 40;
    stars.depth[i] = storeReal(toReal<Ext>(q));
}

template <typename Ext>
void respawn(Runtime& rt, StarTable& stars, Integer i) {
    stars.depth[i] = 40.0f;
    spawn<Ext>(rt, stars, i);
}

template <typename Ext>
Pixel project(Integer dx, Integer dy, Real depth) {
    const Integer zi = roundToInt(load<Ext>(depth));
    Real sx = 160.0f;
    Real sy = 100.0f;
    const bool left = dx < 160;
    const bool above = dy < 100;
    Real ux = storeReal(toReal<Ext>(static_cast<Integer>(left ? 160 - dx : dx - 160)));
    Real uy = storeReal(toReal<Ext>(static_cast<Integer>(above ? 100 - dy : dy - 100)));
    ux = storeReal(load<Ext>(ux) / load<Ext>(200.0f));
    uy = storeReal(load<Ext>(uy) / load<Ext>(200.0f));
    const Ext k = toReal<Ext>(zi) * toReal<Ext>(zi);
    const Ext shiftX = (k * load<Ext>(ux)) / load<Ext>(203.0f);
    sx = storeReal(left ? load<Ext>(sx) - shiftX : shiftX + load<Ext>(sx));
    const Ext shiftY = (k * load<Ext>(uy)) / load<Ext>(203.0f);
    sy = storeReal(above ? load<Ext>(sy) - shiftY : shiftY + load<Ext>(sy));
    return Pixel{roundToInt(load<Ext>(sx)), roundToInt(load<Ext>(sy))};
}

template <typename Ext>
Integer starColour(Integer dx, Integer dy, Real depth) {
    const Ext two = load<Ext>(2.0f);
    Integer d = static_cast<Integer>(dx < 160 ? 160 - dx : dx - 160);
    d = roundToInt(toReal<Ext>(d) / load<Ext>(5.0f));
    const Integer e = roundToInt(numeric::sqrtReal(numeric::powReal(toReal<Ext>(d), two) +
                                                   (load<Ext>(200.0f) - load<Ext>(depth))));
    d = static_cast<Integer>(dy < 100 ? 100 - dy : dy - 100);
    const Integer r = roundToInt(numeric::sqrtReal(numeric::powReal(toReal<Ext>(e), two) +
                                                   numeric::powReal(toReal<Ext>(d), two)));
    return static_cast<Integer>(r + 30);
}

template <typename Ext>
void writePaletteRamp(Runtime& rt, Integer starCount) {
    // The accumulator is zero at program start and never reset; the ramp is
    // written once per run.
    Real accumulator = 0.0f;
    for (int entry = 0; entry <= 255; ++entry) {
        accumulator = storeReal(load<Ext>(accumulator) + load<Ext>(0.25f));
        const Integer level = roundToInt(numeric::floorReal(load<Ext>(accumulator)));
        rt.writePaletteData(static_cast<std::uint8_t>(level));
        if (starCount == 666) {
            rt.writePaletteData(0);
            rt.writePaletteData(0);
        } else {
            rt.writePaletteData(
                static_cast<std::uint8_t>(roundToInt(numeric::floorReal(load<Ext>(accumulator)))));
            rt.writePaletteData(
                static_cast<std::uint8_t>(roundToInt(numeric::floorReal(load<Ext>(accumulator)))));
        }
    }
}

template <typename Ext>
void drawFrameExtended(Runtime& rt, StarTable& stars, Integer lastIndex) {
    for (Integer i = 0; i <= lastIndex; ++i) {
        const Pixel old = project<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        rt.plotPixel(old.x, old.y, 0);
        stars.depth[i] = storeReal(load<Ext>(stars.depth[i]) + load<Ext>(1.0f));
        // Each edge test respawns on its own: a star past two edges draws a
        // new direction twice.
        if (old.x < 0) respawn<Ext>(rt, stars, i);
        if (old.x > 320) respawn<Ext>(rt, stars, i);
        if (old.y < 0) respawn<Ext>(rt, stars, i);
        if (old.y > 200) respawn<Ext>(rt, stars, i);
        const Pixel now = project<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        const Integer colour =
            starColour<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        rt.plotPixel(now.x, now.y, colour);
    }
}

namespace {

// The frame's computations through the fast path, each falling back on the
// extended arithmetic as a whole (which raises the errors, from the same
// places as the extended frame) where the fast path cannot vouch for it.
template <typename Ext>
Pixel fastProject(Integer dx, Integer dy, Real depth) {
    const Pixel p{fast::projectAxis(dx, 160, depth), fast::projectAxis(dy, 100, depth)};
    if (p.x != fast::kLeftToExtended && p.y != fast::kLeftToExtended) return p;
    return project<Ext>(dx, dy, depth);
}

template <typename Ext>
Integer fastColour(Integer dx, Integer dy, Real depth) {
    const Integer colour = fast::starColour(dx, dy, depth);
    return colour != fast::kColourLeftToExtended ? colour : starColour<Ext>(dx, dy, depth);
}

template <typename Ext>
void fastRespawn(Runtime& rt, StarTable& stars, Integer i) {
    stars.depth[i] = 40.0f;
    spawnWith(rt, stars, i, [](Real r, Real scale, Real offset) {
        Integer direction = 0;
        if (fast::spawnDirection(r, scale, offset, direction)) return direction;
        return extendedDirectionApart<Ext>(r, scale, offset);
    });
}

}  // namespace

namespace {

// The pixel kept for star i, if it was projected from the star's present
// direction and depth (see drawFrame).
bool keptPixel(StarTable& stars, int i, Pixel& pixel) {
    const DrawnPixels& drawn = stars.drawn;
    const auto index = static_cast<Integer>(i);
    if (drawn.directionX[static_cast<std::size_t>(i)] != stars.directionX[index] ||
        drawn.directionY[static_cast<std::size_t>(i)] != stars.directionY[index] ||
        !fast::sameDepth(stars.depth[index], drawn.depth[static_cast<std::size_t>(i)]))
        return false;
    pixel = {drawn.x[static_cast<std::size_t>(i)], drawn.y[static_cast<std::size_t>(i)]};
    return true;
}

void keep(StarTable& stars, int i, Pixel pixel) {
    DrawnPixels& drawn = stars.drawn;
    const auto index = static_cast<Integer>(i);
    const auto at = static_cast<std::size_t>(i);
    drawn.directionX[at] = stars.directionX[index];
    drawn.directionY[at] = stars.directionY[index];
    drawn.depth[at] = stars.depth[index];
    drawn.x[at] = pixel.x;
    drawn.y[at] = pixel.y;
}

// One star's whole turn of the frame, each computation on the fast path
// where it can be, for the stars that the batches below leave.
template <typename Ext>
void drawStar(Runtime& rt, StarTable& stars, Integer i,
              const runtime::display::FramePlotter& plotter) {
    Pixel old;
    if (!keptPixel(stars, i, old))
        old = fastProject<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]);
    plotter.plot(old.x, old.y, 0);
    Real advanced = 0;
    stars.depth[i] = fast::advanced(stars.depth[i], advanced)
                         ? advanced
                         : storeReal(load<Ext>(stars.depth[i]) + load<Ext>(1.0f));
    if (old.x < 0) fastRespawn<Ext>(rt, stars, i);
    if (old.x > 320) fastRespawn<Ext>(rt, stars, i);
    if (old.y < 0) fastRespawn<Ext>(rt, stars, i);
    if (old.y > 200) fastRespawn<Ext>(rt, stars, i);
    const Pixel now = fastProject<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]);
    plotter.plot(now.x, now.y,
                 fastColour<Ext>(stars.directionX[i], stars.directionY[i], stars.depth[i]));
    keep(stars, i, now);
}

// The frame's arithmetic for a run of stars, computed a batch at a time so
// that it becomes vector code, with the plots still made star by star in
// the frame's order (a later star's erase can hit an earlier star's pixel).
struct Batch {
    static constexpr int kSize = fast::kBatch;
    Integer oldX[kSize], oldY[kSize], newX[kSize], newY[kSize], colour[kSize];
    std::uint8_t past[kSize];
};

// The respawns of the first n stars of the batch from star first, whose
// erase pixels lie past an edge where past is nonzero: found a word of eight
// stars at a time, as few stars of a frame leave the picture.
template <typename Ext>
void respawnPast(Runtime& rt, StarTable& stars, int first, const std::uint8_t* past, int n,
                 const Integer* oldX, const Integer* oldY) {
    for (int w = 0; w < n; w += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, past + w, sizeof word);
        if (n - w < 8) word &= (std::uint64_t{1} << (8 * (n - w))) - 1;
        while (word != 0) {
            const int k = w + std::countr_zero(word) / 8;
            word &= ~(std::uint64_t{0xFF} << (8 * (k - w)));
            const auto index = static_cast<Integer>(first + k);
            if (oldX[k] < 0) fastRespawn<Ext>(rt, stars, index);
            if (oldX[k] > 320) fastRespawn<Ext>(rt, stars, index);
            if (oldY[k] < 0) fastRespawn<Ext>(rt, stars, index);
            if (oldY[k] > 200) fastRespawn<Ext>(rt, stars, index);
        }
    }
}

#if defined(__has_builtin)
#if __has_builtin(__builtin_memcpy_inline)
#define STARFIELD_INLINE_COPY 1
#endif
#endif

// n values copied (into other storage), a full batch's in a few moves in
// place of a call (which WebAssembly makes for a copy of this size unless
// told to inline it).
template <typename T>
void keepRun(const T* from, int n, T* to) {
    if (n == fast::kBatch)
#ifdef STARFIELD_INLINE_COPY
        __builtin_memcpy_inline(to, from, sizeof(T) * fast::kBatch);
#else
        std::memcpy(to, from, sizeof(T) * fast::kBatch);
#endif
    else
        std::memcpy(to, from, sizeof(T) * static_cast<std::size_t>(n));
}

// Room for a pixel per star, none of them kept yet.
void makeRoomToKeep(DrawnPixels& drawn, std::size_t count) {
    if (drawn.x.size() >= count) return;
    drawn.directionX.resize(count);
    drawn.directionY.resize(count);
    drawn.x.resize(count);
    drawn.y.resize(count);
    drawn.depth.resize(count, NAN);
}

}  // namespace

// Each star is projected once a frame. Its erase projection is, by the
// frame's order, the draw projection of the frame before on the same inputs:
// nothing between a star's draw and its next erase changes its direction or
// depth (a respawn comes before the draw). So the frame keeps each drawn
// pixel with the direction and depth it came from, and erases there when the
// star still has them; the comparison lets a table changed from outside only
// cost the projection. The depths are compared bit for bit, and a NaN
// (which stands for none kept) matches nothing. The pixel was returned by
// the computation the extended frame makes, which depends on its inputs
// alone: the extended erase would give it again and raise nothing.
template <typename Ext>
void drawFrame(Runtime& rt, StarTable& stars, Integer lastIndex) {
    const runtime::display::FramePlotter plotter = rt.framePlotter();
    if (!fast::kAvailable || !plotter.available()) {
        drawFrameExtended<Ext>(rt, stars, lastIndex);
        return;
    }
    // The arrays start at index 0 (allocateStars).
    Integer* const directionX = stars.directionX.data();
    Integer* const directionY = stars.directionY.data();
    Real* const depth = stars.depth.data();
    DrawnPixels& drawn = stars.drawn;
    makeRoomToKeep(drawn, static_cast<std::size_t>(lastIndex + 1));
    Batch b;
    for (int first = 0; first <= lastIndex;) {
        const int size = std::min(Batch::kSize, lastIndex + 1 - first);
        const Integer* oldX = drawn.x.data() + first;
        const Integer* oldY = drawn.y.data() + first;
        if (!fast::sameInputs(directionX + first, directionY + first, depth + first,
                              drawn.directionX.data() + first, drawn.directionY.data() + first,
                              drawn.depth.data() + first, size)) {
            fast::projectStars(directionX + first, directionY + first, depth + first, size, b.oldX,
                               b.oldY);
            oldX = b.oldX;
            oldY = b.oldY;
        }
        // The batch ends before the first star whose erase or advance the
        // fast path leaves, so that the extended arithmetic meets it (and
        // raises any error) after the stars before it are drawn, as in the
        // extended frame.
        int n = 0;
        if constexpr (fast::kVectorUnit) {
            // Each star's respawns touch only that star, so the advances may
            // all come first; the respawns then draw in star order.
            n = fast::advanceBatch(oldX, oldY, depth + first, size, b.past);
            respawnPast<Ext>(rt, stars, first, b.past, n, oldX, oldY);
        } else {
            // Without a vector unit, one pass.
            for (; n < size; ++n) {
                const int i = first + n;
                Real advanced = 0;
                if (oldX[n] == fast::kLeftToExtended || oldY[n] == fast::kLeftToExtended ||
                    !fast::advanced(depth[i], advanced))
                    break;
                depth[i] = advanced;
                const auto index = static_cast<Integer>(i);
                if (oldX[n] < 0) fastRespawn<Ext>(rt, stars, index);
                if (oldX[n] > 320) fastRespawn<Ext>(rt, stars, index);
                if (oldY[n] < 0) fastRespawn<Ext>(rt, stars, index);
                if (oldY[n] > 200) fastRespawn<Ext>(rt, stars, index);
            }
        }
        const bool given = fast::drawnStars(directionX + first, directionY + first, depth + first,
                                            n, b.newX, b.newY, b.colour);
        // Read before the plots, whose stores the compiler must otherwise
        // assume to change everything.
        const runtime::display::FramePlotter picture = plotter;
        if (given) {
            std::uint8_t spare = 0;
            for (int k = 0; k < n; ++k) {
                picture.plotOrSpare(oldX[k], oldY[k], 0, spare);
                picture.plotOrSpare(b.newX[k], b.newY[k], b.colour[k], spare);
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int i = first + k;
                Integer x = b.newX[k], y = b.newY[k], colour = b.colour[k];
                picture.plot(oldX[k], oldY[k], 0);
                // The extended arithmetic gives these where the fast path
                // cannot vouch for them. It could only raise an error for
                // positions that no frame reaches; one would come after this
                // star's erase like the extended frame's, with only the later
                // stars of the batch (unseen after the error) already
                // advanced.
                if (x == fast::kLeftToExtended || y == fast::kLeftToExtended) {
                    const Pixel now = project<Ext>(directionX[i], directionY[i], depth[i]);
                    x = b.newX[k] = now.x;
                    y = b.newY[k] = now.y;
                }
                if (colour == fast::kColourLeftToExtended)
                    colour = starColour<Ext>(directionX[i], directionY[i], depth[i]);
                picture.plot(x, y, colour);
            }
        }
        // Kept once the batch is drawn: an error on the way leaves each kept
        // pixel with the inputs it came from.
        keepRun(directionX + first, n, drawn.directionX.data() + first);
        keepRun(directionY + first, n, drawn.directionY.data() + first);
        keepRun(depth + first, n, drawn.depth.data() + first);
        keepRun(b.newX, n, drawn.x.data() + first);
        keepRun(b.newY, n, drawn.y.data() + first);
        first += n;
        if (n < size) drawStar<Ext>(rt, stars, static_cast<Integer>(first++), plotter);
    }
}

template <typename Ext>
void setUpAnimation(Runtime& rt, StarTable& stars, Integer starCount) {
    const auto lastIndex = static_cast<Integer>(starCount - 1);
    allocateStars(rt, stars, lastIndex);
    for (Integer i = 0; i <= lastIndex; ++i) {
        spawn<Ext>(rt, stars, i);
        setInitialDepth<Ext>(stars, i);
    }
    writePaletteRamp<Ext>(rt, starCount);
}

namespace {

// From the mode change to the key that ends the animation.
template <typename Ext>
void animate(Runtime& rt, Integer starCount, Integer lastIndex) {
    rt.setScreenMode(13);
    StarTable stars;
    setUpAnimation<Ext>(rt, stars, starCount);

    do {
        drawFrame<Ext>(rt, stars, lastIndex);
    } while (rt.pollKey().empty());
}

}  // namespace

void runStarfield(Runtime& rt) {
    rt.clearScreen();
    Integer starCount = 0;
    Integer lastIndex = 0;
    for (;;) {
        starCount = rt.promptNumber("Number of stars (0 to end, 1760 = max):");
        lastIndex = static_cast<Integer>(static_cast<std::uint16_t>(starCount) - 1);
        if (lastIndex < 0) rt.endProgram();
        if (lastIndex <= kMaxStars - 1) break;
        rt.printLine("Too many!");
    }

    numeric::withArithmetic(rt.softwareArithmetic(),
                            [&]<typename Ext>(Ext) { animate<Ext>(rt, starCount, lastIndex); });

    rt.setScreenMode(12);
    rt.setScreenMode(0);
    rt.printLine("Tervana starfield by Mossbell!");
    rt.endProgram();
}

STARFIELD_APP_INSTANTIATIONS(, numeric::SoftwareExt)
#if STARFIELD_HARDWARE_EXTENDED
STARFIELD_APP_INSTANTIATIONS(, numeric::HardwareExt)
#endif

}  // namespace app
