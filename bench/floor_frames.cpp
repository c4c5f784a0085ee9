// The batched float floor as a whole process: `starfield_floor_frames N`
// draws N frames of 1760 stars after the floor's own set-up, for timing
// beside the program's unpaced runs (bench/frame_processes.sh).
#include <cstdio>
#include <cstdlib>

#include "batched_stars.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "starfield: usage: starfield_floor_frames FRAMES\n");
        return 2;
    }
    const long frames = std::strtol(argv[1], nullptr, 10);
    bench::BatchedStars stars(1760);
    for (long f = 0; f < frames; ++f) stars.frame();
    // Something of the picture, so that no frame can be left out.
    unsigned sum = 0;
    for (int i = 0; i < 64000; ++i) sum += stars.picture()[i];
    std::printf("%u\n", sum);
    return 0;
}
