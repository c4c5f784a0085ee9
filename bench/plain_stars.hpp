/*
 * Spawns, ages, projects and plots a star field one star at a time, in the precision T. Nothing
 * records where a star was drawn, so a frame projects each star twice: first at the old depth, for
 * the pixel to erase, then after ageing and any respawn, for the pixel to plot. The constructor
 * runs the field in, so a new object can be timed at once.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pc/vga.hpp"
#include "runtime/random/random.hpp"

namespace bench {

inline constexpr int kPlainStars = 1760;

// The program's loop written plainly in T: the same spawns from the same
// generator, two projections, the colour and two plots per star, rounding
// with the processor's own instruction (lrint, inline without errno).
template <typename T>
struct PlainStars {
    std::vector<std::int16_t> x, y;
    std::vector<float> depth;
    runtime::Random random;
    std::array<std::uint8_t, pc::kPictureBytes> picture{};

    static int nearest(T v) {
        if constexpr (sizeof(T) == sizeof(float))
            return static_cast<int>(std::lrintf(v));
        else
            return static_cast<int>(std::lrint(v));
    }
    void spawn(int i) {
        int v;
        // A direction within the picture is drawn again: a draw of 0.52 gives 156 and is refused,
        // 0.55 gives 390 and stands. Refused draws advance the generator too, so x must stay
        // before y for the sequence to remain the same.
        do v = nearest(static_cast<T>(random.next()) * T(7800) - T(3900));
        while (v > 0 && v < 320);
        x[i] = static_cast<std::int16_t>(v);
        do v = nearest(static_cast<T>(random.next()) * T(4600) - T(2300));
        while (v > 0 && v < 200);
        y[i] = static_cast<std::int16_t>(v);
    }
    void plot(int px, int py, int c) {
        if (px >= 0 && px < 320 && py >= 0 && py < 200)
            picture[static_cast<std::size_t>(py * 320 + px)] = static_cast<std::uint8_t>(c);
    }
    void project(int i, int& px, int& py) const {
        const T z = static_cast<T>(nearest(depth[i]));
        const T k = z * z;
        const T ux = static_cast<T>(std::abs(x[i] - 160)) / T(200);
        const T uy = static_cast<T>(std::abs(y[i] - 100)) / T(200);
        const T sx = x[i] < 160 ? T(160) - k * ux / T(203) : k * ux / T(203) + T(160);
        const T sy = y[i] < 100 ? T(100) - k * uy / T(203) : k * uy / T(203) + T(100);
        px = nearest(sx);
        py = nearest(sy);
    }
    int colour(int i) const {
        const T d = static_cast<T>(nearest(static_cast<T>(std::abs(x[i] - 160)) / T(5)));
        const T e = static_cast<T>(nearest(std::sqrt(d * d + (T(200) - depth[i]))));
        const T dy = static_cast<T>(std::abs(y[i] - 100));
        return nearest(std::sqrt(e * e + dy * dy)) + 30;
    }
    void frame() {
        for (int i = 0; i < kPlainStars; ++i) {
            int px, py;
            project(i, px, py);
            plot(px, py, 0);
            depth[i] += 1.0f;
            if (px < 0) depth[i] = 40.0f, spawn(i);
            if (px > 320) depth[i] = 40.0f, spawn(i);
            if (py < 0) depth[i] = 40.0f, spawn(i);
            if (py > 200) depth[i] = 40.0f, spawn(i);
            project(i, px, py);
            plot(px, py, colour(i));
        }
    }
    PlainStars() : x(kPlainStars), y(kPlainStars), depth(kPlainStars) {
        for (int i = 0; i < kPlainStars; ++i) {
            spawn(i);
            depth[i] = std::max(40.0f, static_cast<float>(nearest(static_cast<T>(i) / T(3))));
        }
        // The slowest stars, at x 0 or 320, are outside the picture by depth 202. Starting from 40
        // or more, each star is therefore respawned at least once in 300 frames.
        for (int f = 0; f < 300; ++f) frame();
    }
};

}  // namespace bench
