#include "app/starfield.hpp"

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

template <typename Ext>
void spawn(Runtime& rt, StarTable& stars, Integer i) {
    Integer x = 0;
    do {
        x = roundToInt(load<Ext>(rt.nextRandom()) * load<Ext>(7800.0f) + load<Ext>(-3900.0f));
    } while (x > 0 && x < 320);
    stars.directionX[i] = x;
    Integer y = 0;
    do {
        y = roundToInt(load<Ext>(rt.nextRandom()) * load<Ext>(4600.0f) + load<Ext>(-2300.0f));
    } while (y > 0 && y < 200);
    stars.directionY[i] = y;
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
void drawFrame(Runtime& rt, StarTable& stars, Integer lastIndex) {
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

// From the mode change to the key that ends the animation.
template <typename Ext>
void animate(Runtime& rt, Integer starCount, Integer lastIndex) {
    rt.setScreenMode(13);
    StarTable stars;
    allocateStars(rt, stars, lastIndex);
    for (Integer i = 0; i <= lastIndex; ++i) {
        spawn<Ext>(rt, stars, i);
        setInitialDepth<Ext>(stars, i);
    }
    writePaletteRamp<Ext>(rt, starCount);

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
