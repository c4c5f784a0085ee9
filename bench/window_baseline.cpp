// The least a window showing this picture can cost: each frame, 320x200
// palette indices through a grey palette into a streaming texture, scaled
// to the whole window by the renderer (nearest pixel, its cheapest), at a
// steady 70 frames a second. The window
// benchmark measures starfield's window against it in the same run.
//   window_baseline WIDTH HEIGHT
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 960;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    // As starfield's window does with a renderer that draws in software:
    // straight into the X server's shared memory, not through a graphics
    // library that would draw in software too.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("window baseline", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                    : nullptr;
    if (!texture) return 1;

    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
    std::vector<std::uint8_t> picture(320 * 200);
    std::vector<std::uint32_t> pixels(picture.size());
    std::uint32_t seed = 1;
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 70));
    auto next = Clock::now();
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                running = false;
        // A star field's worth of pixels changes each frame.
        for (int i = 0; i < 1760; ++i) {
            seed = seed * 1664525u + 1013904223u;
            picture[(seed >> 8) % picture.size()] = static_cast<std::uint8_t>(seed >> 24);
        }
        for (std::size_t i = 0; i < picture.size(); ++i) pixels[i] = palette[picture[i]];
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 320 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += period;
        std::this_thread::sleep_until(next);
    }
    SDL_Quit();
    return 0;
}
