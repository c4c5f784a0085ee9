#pragma once
// Where and how large the picture is drawn in a window of any size, and the window's own size.

namespace host::window {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How a frame reaches the window: first enlarged by whole multiples with
// hard pixel edges (to `step`), then, where that is not the shown size
// already, smoothly reduced to it. The pixels stay crisp and all equally
// large without blurring.
struct Layout {
    Rect shown;  // the picture's place in the window; black bars around it
    int stepWidth = 0, stepHeight = 0;
    bool smoothStep() const { return stepWidth != shown.width || stepHeight != shown.height; }
};

// `shapeWidth`:`shapeHeight` is the aspect the picture is shown at.
Layout layoutFor(int outputWidth, int outputHeight, int frameWidth, int frameHeight, int shapeWidth,
                 int shapeHeight);

// The window's size in scale units (the picture at the shape it is shown
// at) on a desktop whose usable area is `usableWidth` x `usableHeight` (0
// when unknown). The scale asked for, as far as it fits; without one, the
// largest that leaves a tenth of the area free, however large the screen.
struct WindowScale {
    int scale = 1;
    bool reduced = false;  // the scale asked for did not fit
};
WindowScale windowScale(int requested, int usableWidth, int usableHeight, int unitWidth,
                        int unitHeight);

}  // namespace host::window
