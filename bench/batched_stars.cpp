/*
 * Ages, projects, colours and plots a field of stars in batches, keeping the arithmetic apart from
 * the work that must go star by star. Construction fills the field, records the pixel of each star
 * and runs frames until the field has settled. A frame ages a batch and respawns the stars whose
 * recorded pixel has left the picture, then computes new pixels and colours into small local
 * arrays. Last it erases, plots and records them in star order, so overlapping stars come out as
 * in a plain loop.
 */
#include "batched_stars.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bench {

namespace {

// The processor's rounding instruction (nearest, ties to even): inline, and
// in vector code with the fast path's flags. GCC vectorises its float-to-int
// form where it leaves lrintf's (to a long) scalar.
int nearest(float v) {
#if defined(__GNUC__) && !defined(__clang__)
    return __builtin_irintf(v);
#else
    return static_cast<int>(std::rintf(v));
#endif
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define STARFIELD_FLOOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define STARFIELD_FLOOR_CLONES
#endif

// Moves the pixel out from the centre by z * z * u / 203: direction 480, centre 160 and depth 40
// give 1600 * 1.6 / 203 = 12.6, so pixel 173. The centre must be a whole number, since the
// distance is taken in int.
STARFIELD_FLOOR_CLONES
void project(const std::int16_t* direction, float centre, const float* depth, int count,
             std::int16_t* pixel) {
    for (int k = 0; k < count; ++k) {
        const float z = static_cast<float>(nearest(depth[k]));
        const float u = static_cast<float>(std::abs(direction[k] - static_cast<int>(centre))) / 200;
        const float shift = z * z * u / 203;
        pixel[k] = static_cast<std::int16_t>(
            nearest(direction[k] < centre ? centre - shift : shift + centre));
    }
}

STARFIELD_FLOOR_CLONES
void colour(const std::int16_t* x, const std::int16_t* y, const float* depth, int count,
            std::int16_t* out) {
    for (int k = 0; k < count; ++k) {
        const float d = static_cast<float>(nearest(static_cast<float>(std::abs(x[k] - 160)) / 5));
        // spawn keeps x out of 1 to 319, so d is at least 32 and d * d at least 1024: the root's
        // operand cannot turn negative before depth passes 1224.
        const float e = static_cast<float>(nearest(std::sqrt(d * d + (200 - depth[k]))));
        const float v = static_cast<float>(std::abs(y[k] - 100));
        out[k] = static_cast<std::int16_t>(nearest(std::sqrt(e * e + v * v)) + 30);
    }
}

}  // namespace

BatchedStars::BatchedStars(int stars)
    : stars_(stars), x_(stars), y_(stars), drawnX_(stars), drawnY_(stars), depth_(stars) {
    for (int i = 0; i < stars; ++i) {
        spawn(i);
        depth_[i] = std::max(40.0f, static_cast<float>(nearest(static_cast<float>(i) / 3)));
    }
    // Where the first frame erases.
    project(x_.data(), 160, depth_.data(), stars, drawnX_.data());
    project(y_.data(), 100, depth_.data(), stars, drawnY_.data());
    for (int f = 0; f < 300; ++f) frame();
}

void BatchedStars::spawn(int i) {
    int v;
    do v = nearest(random_.next() * 7800.0f - 3900.0f);
    while (v > 0 && v < 320);
    x_[i] = static_cast<std::int16_t>(v);
    do v = nearest(random_.next() * 4600.0f - 2300.0f);
    while (v > 0 && v < 200);
    y_[i] = static_cast<std::int16_t>(v);
}

void BatchedStars::plot(int px, int py, int c) {
    if (px >= 0 && px < 320 && py >= 0 && py < 200)
        picture_[static_cast<std::size_t>(py * 320 + px)] = static_cast<std::uint8_t>(c);
}

void BatchedStars::frame() {
    std::int16_t newX[kBatch], newY[kBatch], colours[kBatch];
    for (int first = 0; first < stars_; first += kBatch) {
        const int n = std::min(kBatch, stars_ - first);
        for (int i = first; i < first + n; ++i) {
            depth_[i] += 1.0f;
            const int px = drawnX_[i], py = drawnY_[i];
            // The four tests read the pixel of the last frame, which spawn leaves alone, so a star
            // outside in both directions is spawned twice and uses up the draws of both.
            if (px < 0) depth_[i] = 40.0f, spawn(i);
            if (px > 320) depth_[i] = 40.0f, spawn(i);
            if (py < 0) depth_[i] = 40.0f, spawn(i);
            if (py > 200) depth_[i] = 40.0f, spawn(i);
        }
        project(x_.data() + first, 160, depth_.data() + first, n, newX);
        project(y_.data() + first, 100, depth_.data() + first, n, newY);
        colour(x_.data() + first, y_.data() + first, depth_.data() + first, n, colours);
        for (int k = 0; k < n; ++k) {
            const int i = first + k;
            plot(drawnX_[i], drawnY_[i], 0);
            plot(newX[k], newY[k], colours[k]);
            drawnX_[i] = newX[k];
            drawnY_[i] = newY[k];
        }
    }
}

}  // namespace bench
