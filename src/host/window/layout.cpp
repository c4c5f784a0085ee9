/*
 * Fits the picture into an output area at a given shape and picks the whole-number enlargement
 * that precedes any smooth reduction. Both public functions are pure arithmetic, so frame, shape
 * and unit sizes must be above zero: they are divisors.
 */
#include "host/window/layout.hpp"

#include <algorithm>

namespace host::window {
namespace {

int ceilDiv(long a, long b) {
    return static_cast<int>((a + b - 1) / b);
}
int roundDiv(long a, long b) {
    return static_cast<int>((2 * a + b) / (2 * b));
}

}  // namespace

Layout layoutFor(int outputWidth, int outputHeight, int frameWidth, int frameHeight, int shapeWidth,
                 int shapeHeight) {
    Layout layout;
    outputWidth = std::max(outputWidth, 1);
    outputHeight = std::max(outputHeight, 1);
    int width = outputWidth;
    // Full width is tried first. At 1920x1080 and 4:3 this gives a height of 1440, too tall, so
    // height becomes 1080, width 1440 and x 240. A 640x400 frame then steps to 1920x1200.
    int height = roundDiv(long{outputWidth} * shapeHeight, shapeWidth);
    if (height > outputHeight) {
        height = outputHeight;
        width = roundDiv(long{outputHeight} * shapeWidth, shapeHeight);
    }
    width = std::clamp(width, 1, outputWidth);
    height = std::clamp(height, 1, outputHeight);
    layout.shown = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
    layout.stepWidth = frameWidth * std::max(1, ceilDiv(width, frameWidth));
    layout.stepHeight = frameHeight * std::max(1, ceilDiv(height, frameHeight));
    return layout;
}

WindowScale windowScale(int requested, int usableWidth, int usableHeight, int unitWidth,
                        int unitHeight) {
    constexpr int kLargest = 16;
    if (usableWidth <= 0 || usableHeight <= 0) return {requested > 0 ? requested : 2, false};
    if (requested > 0) {
        // Never below 1, so a unit larger than the desktop still gets a scale.
        const int fits = std::max(1, std::min(usableWidth / unitWidth, usableHeight / unitHeight));
        return requested > fits ? WindowScale{fits, true} : WindowScale{requested, false};
    }
    const int roomy =
        std::min(usableWidth * 9 / 10 / unitWidth, usableHeight * 9 / 10 / unitHeight);
    return {std::clamp(roomy, 1, kLargest), false};
}

}  // namespace host::window
