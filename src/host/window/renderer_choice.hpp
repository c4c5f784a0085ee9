#pragma once
// Which renderer draws the window: a graphics library in hardware, else SDL's software one.

#include <functional>

#include "host/result.hpp"
#include "host/window/presenter.hpp"
#include "host/window/sdl_handles.hpp"

namespace host::window {

struct ChosenRenderer {
    RendererHandle renderer;
    Scaling scaling = Scaling::renderer;
};

// A renderer for `window`. A window made for a graphics library that turns
// out to draw in software is given up for a new one from `makeWindow`
// (null when that fails), as a renderer of another kind cannot take it.
Result<ChosenRenderer> chooseRenderer(WindowHandle& window,
                                      const std::function<WindowHandle()>& makeWindow);

}  // namespace host::window
