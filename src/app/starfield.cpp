#include "app/starfield.hpp"

#include "runtime/console/console.hpp"
#include "runtime/display/display.hpp"
#include "runtime/keyboard/keyboard.hpp"
#include "runtime/random/random.hpp"

namespace app {

using numeric::Ext;
using numeric::load;
using numeric::roundToInt;
using numeric::storeReal;
using numeric::toReal;

void allocateStars(StarTable& stars, Integer lastIndex) {
    runtime::allocateArray(0, lastIndex, 2, stars.directionX.descriptor());
    runtime::allocateArray(0, lastIndex, 2, stars.directionY.descriptor());
    runtime::allocateArray(0, lastIndex, 4, stars.depth.descriptor());
}

void spawn(StarTable& stars, Integer i) {
    Integer x = 0;
    do {
        x = roundToInt(load(runtime::nextRandom()) * load(7800.0f) + load(-3900.0f));
    } while (x > 0 && x < 320);
    stars.directionX[i] = x;
    Integer y = 0;
    do {
        y = roundToInt(load(runtime::nextRandom()) * load(4600.0f) + load(-2300.0f));
    } while (y > 0 && y < 200);
    stars.directionY[i] = y;
}

void setInitialDepth(StarTable& stars, Integer i) {
    Integer q = roundToInt(toReal(i) / load(3.0f));
    if (q < 40) q = 40;
    stars.depth[i] = storeReal(toReal(q));
}

void respawn(StarTable& stars, Integer i) {
    stars.depth[i] = 40.0f;
    spawn(stars, i);
}

Pixel project(Integer dx, Integer dy, Real depth) {
    const Integer zi = roundToInt(load(depth));
    Real sx = 160.0f;
    Real sy = 100.0f;
    const bool left = dx < 160;
    const bool above = dy < 100;
    Real ux = storeReal(toReal(static_cast<Integer>(left ? 160 - dx : dx - 160)));
    Real uy = storeReal(toReal(static_cast<Integer>(above ? 100 - dy : dy - 100)));
    ux = storeReal(load(ux) / load(200.0f));
    uy = storeReal(load(uy) / load(200.0f));
    const Ext k = toReal(zi) * toReal(zi);
    const Ext shiftX = (k * load(ux)) / load(203.0f);
    sx = storeReal(left ? load(sx) - shiftX : shiftX + load(sx));
    const Ext shiftY = (k * load(uy)) / load(203.0f);
    sy = storeReal(above ? load(sy) - shiftY : shiftY + load(sy));
    return Pixel{roundToInt(load(sx)), roundToInt(load(sy))};
}

Integer starColour(Integer dx, Integer dy, Real depth) {
    const Ext two = load(2.0f);
    Integer d = static_cast<Integer>(dx < 160 ? 160 - dx : dx - 160);
    d = roundToInt(toReal(d) / load(5.0f));
    const Integer e = roundToInt(
        numeric::sqrtReal(numeric::powReal(toReal(d), two) + (load(200.0f) - load(depth))));
    d = static_cast<Integer>(dy < 100 ? 100 - dy : dy - 100);
    const Integer r = roundToInt(
        numeric::sqrtReal(numeric::powReal(toReal(e), two) + numeric::powReal(toReal(d), two)));
    return static_cast<Integer>(r + 30);
}

void writePaletteRamp(Integer starCount) {
    // The accumulator is zero at program start and never reset; the ramp is
    // written once per run.
    Real accumulator = 0.0f;
    for (int entry = 0; entry <= 255; ++entry) {
        accumulator = storeReal(load(accumulator) + load(0.25f));
        const Integer level = roundToInt(numeric::floorReal(load(accumulator)));
        runtime::writePaletteData(static_cast<std::uint8_t>(level));
        if (starCount == 666) {
            runtime::writePaletteData(0);
            runtime::writePaletteData(0);
        } else {
            runtime::writePaletteData(
                static_cast<std::uint8_t>(roundToInt(numeric::floorReal(load(accumulator)))));
            runtime::writePaletteData(
                static_cast<std::uint8_t>(roundToInt(numeric::floorReal(load(accumulator)))));
        }
    }
}

void drawFrame(StarTable& stars, Integer lastIndex) {
    for (Integer i = 0; i <= lastIndex; ++i) {
        const Pixel old = project(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        runtime::plotPixel(old.x, old.y, 0);
        stars.depth[i] = storeReal(load(stars.depth[i]) + load(1.0f));
        // Each edge test respawns on its own: a star past two edges draws a
        // new direction twice.
        if (old.x < 0) respawn(stars, i);
        if (old.x > 320) respawn(stars, i);
        if (old.y < 0) respawn(stars, i);
        if (old.y > 200) respawn(stars, i);
        const Pixel now = project(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        const Integer colour = starColour(stars.directionX[i], stars.directionY[i], stars.depth[i]);
        runtime::plotPixel(now.x, now.y, colour);
    }
}

void runStarfield() {
    runtime::clearScreen();
    Integer starCount = 0;
    Integer lastIndex = 0;
    for (;;) {
        starCount = runtime::promptNumber("Number of stars (0 to end, 1760 = max):");
        lastIndex = static_cast<Integer>(static_cast<std::uint16_t>(starCount) - 1);
        if (lastIndex < 0) runtime::endProgram();
        if (lastIndex <= kMaxStars - 1) break;
        runtime::printLine("Too many!");
    }

    runtime::setScreenMode(13);
    StarTable stars;
    allocateStars(stars, lastIndex);
    for (Integer i = 0; i <= lastIndex; ++i) {
        spawn(stars, i);
        setInitialDepth(stars, i);
    }
    writePaletteRamp(starCount);

    do {
        drawFrame(stars, lastIndex);
    } while (runtime::pollKey().empty());

    runtime::setScreenMode(12);
    runtime::setScreenMode(0);
    runtime::printLine("Tervana starfield by Mossbell!");
    runtime::endProgram();
}

}  // namespace app
