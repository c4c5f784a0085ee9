#include "host/window/presenter.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/window/screenshot_file.hpp"

namespace host::window {

bool Presenter::ComposedFrom::same(const pc::Vga& now, BlinkPhase nowBlink) const {
    return valid && blink.cursorOn == nowBlink.cursorOn && blink.textOn == nowBlink.textOn &&
           vga.biosMode == now.biosMode && vga.columns == now.columns && vga.rows == now.rows &&
           vga.cursorRow == now.cursorRow && vga.cursorColumn == now.cursorColumn &&
           vga.cursorVisible == now.cursorVisible && vga.cursorShape == now.cursorShape &&
           vga.text == now.text && vga.palette == now.palette &&
           (now.isTextMode() || vga.picture == now.picture);
}

void Presenter::ComposedFrom::take(const pc::Vga& now, BlinkPhase nowBlink) {
    vga = now;
    blink = nowBlink;
    valid = true;
}

Presenter::Presenter(RendererHandle renderer, Scaling scaling, Aspect aspect, Look look,
                     int refreshHz, ProblemReport report)
    : renderer_(std::move(renderer)),
      scaling_(scaling),
      aspect_(aspect),
      look_(look),
      report_(std::move(report)) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    setRefreshRate(refreshHz);
}

void Presenter::setRefreshRate(int hz) {
    if (hz == refreshHz_ && refreshPeriod_.count() != 0) return;
    refreshHz_ = std::max(0, hz);
    refreshPeriod_ = refreshHz_ > 0 ? std::chrono::duration_cast<WallClock::duration>(
                                          std::chrono::duration<double>(1.0 / refreshHz_))
                                    : WallClock::duration{};
    // Another display may well wait for its refresh where the last did not.
    quickPresents_ = 0;
    presentsWait_ = true;
}

std::optional<double> Presenter::refreshRate() const {
    if (!vsync_ || !presentsWait_ || refreshHz_ <= 0) return std::nullopt;
    return refreshHz_;
}

void Presenter::presentNow() {
    SDL_RenderPresent(renderer_.get());
    const WallClock::time_point now = WallClock::now();
    if (refreshPeriod_.count() > 0 && presentsWait_) {
        // A queue of a frame or two fills without waiting; a driver that
        // never waits is found after a few more and paced by the clock.
        quickPresents_ = now - lastPresent_ < refreshPeriod_ / 2 ? quickPresents_ + 1 : 0;
        if (quickPresents_ >= 12) presentsWait_ = false;
    }
    lastPresent_ = now;
}

void Presenter::repeat() {
    if (!shownTexture_) return;
    if (shownWithBars_) {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
    }
    SDL_RenderCopy(renderer_.get(), shownTexture_, nullptr, &shownRect_);
    presentNow();
}

void Presenter::showBlack() {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
}

void Presenter::abandon() {
    shownTexture_ = nullptr;
    window::abandon(stepTexture_);
    window::abandon(frameTexture_);
    window::abandon(renderer_);
}

bool Presenter::presentDue(Pacing pacing) const {
    // With vsync a present waits for the display's next refresh. When the
    // animation runs faster than the display refreshes, a frame that would
    // only wait for the refresh its predecessor already had is skipped, so
    // the animation keeps its pace.
    if (!vsync_ || refreshPeriod_.count() == 0 || pacing != Pacing::paced) return true;
    return WallClock::now() - lastPresent_ >= refreshPeriod_ / 2;
}

bool Presenter::ensureTexture(TextureHandle& texture, int& width, int& height, int wantWidth,
                              int wantHeight, int access, SDL_ScaleMode mode) {
    if (texture && width == wantWidth && height == wantHeight) return true;
    texture.reset();
    texture.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, access, wantWidth,
                                    wantHeight));
    width = height = 0;
    if (!texture) return false;
    width = wantWidth;
    height = wantHeight;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture.get(), mode);
    return true;
}

// The frame as a texture of the shown size, or of the frame's size for the
// renderer to scale. Nothing when a texture cannot be had.
SDL_Texture* Presenter::shownTexture(const Layout& layout) {
    if (scaling_ == Scaling::processor && layout.smoothStep()) {
        void* pixels = nullptr;
        int pitch = 0;
        if (!ensureTexture(stepTexture_, stepTextureWidth_, stepTextureHeight_, layout.shown.width,
                           layout.shown.height, SDL_TEXTUREACCESS_STREAMING,
                           SDL_ScaleModeNearest) ||
            SDL_LockTexture(stepTexture_.get(), nullptr, &pixels, &pitch) != 0)
            return nullptr;
        scaler_.scale(frame_, layout, static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(stepTexture_.get());
        return stepTexture_.get();
    }
    if (!ensureTexture(frameTexture_, frameTextureWidth_, frameTextureHeight_, frame_.width,
                       frame_.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
        return nullptr;
    SDL_UpdateTexture(frameTexture_.get(), nullptr, frame_.pixels.data(), frame_.width * 4);
    if (!layout.smoothStep()) return frameTexture_.get();
    // Both steps on the graphics processor: enlarge into a target texture
    // with hard edges, which the final copy then reduces smoothly.
    if (!ensureTexture(stepTexture_, stepTextureWidth_, stepTextureHeight_, layout.stepWidth,
                       layout.stepHeight, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear) ||
        SDL_SetRenderTarget(renderer_.get(), stepTexture_.get()) != 0)
        return frameTexture_.get();
    SDL_RenderCopy(renderer_.get(), frameTexture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    return stepTexture_.get();
}

// The monitor's look, drawn by the processor at the shown size, so that
// every renderer (and the page) shows the same pixels.
SDL_Texture* Presenter::monitorTexture(const Layout& layout) {
    void* pixels = nullptr;
    int pitch = 0;
    if (!ensureTexture(stepTexture_, stepTextureWidth_, stepTextureHeight_, layout.shown.width,
                       layout.shown.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest) ||
        SDL_LockTexture(stepTexture_.get(), nullptr, &pixels, &pitch) != 0)
        return nullptr;
    monitor_.draw(frame_, layout.shown.width, layout.shown.height,
                  static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(stepTexture_.get());
    return stepTexture_.get();
}

bool Presenter::show(const pc::Vga& vga, BlinkPhase blink, Redraw redraw) {
    const bool anew = redraw == Redraw::always || dirty_ || screenshotWanted_;
    if (!anew && composedFrom_.same(vga, blink)) return false;
    composeFrame(vga, blink, frame_);
    composedFrom_.take(vga, blink);
    if (!anew && frame_ == shownFrame_) return false;

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
    const bool square = aspect_ == Aspect::square;
    const Layout layout =
        layoutFor(outputWidth, outputHeight, frame_.width, frame_.height,
                  square ? frame_.squareWidth : 4, square ? frame_.squareHeight : 3);
    const SDL_Rect shown{layout.shown.x, layout.shown.y, layout.shown.width, layout.shown.height};
    const bool monitor = look_ == Look::crt && CrtLook::fits(layout.shown.height);
    if (look_ == Look::crt && !monitor && !lookFellBack_) {
        lookFellBack_ = true;
        report_(failure("the window's picture is " + std::to_string(layout.shown.height) +
                        " pixels high, too few for the lines of --look=crt (" +
                        std::to_string(CrtLook::kLeastHeight) + "); drawing sharp pixels"));
    }
    // The monitor's look is drawn whole: its glow reaches past the rows that changed.
    if (dirty_ || screenshotWanted_ || monitor || !showChangedRows(layout)) {
        // The bars beside the picture, if there are any.
        shownWithBars_ = layout.shown.width != outputWidth || layout.shown.height != outputHeight;
        if (shownWithBars_) {
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        shownTexture_ = monitor ? monitorTexture(layout) : shownTexture(layout);
        shownRect_ = shown;
        if (shownTexture_) SDL_RenderCopy(renderer_.get(), shownTexture_, nullptr, &shown);
    }
    shownLayout_ = layout;
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        saveScreenshot(layout.shown);
    }
    presentNow();
    std::swap(shownFrame_, frame_);
    dirty_ = false;
    return true;
}

// Where the processor scales, a blinking cursor would otherwise cost the
// whole window's scaling a few times a second: only the rows the change
// reaches are scaled and drawn again, over what the window still shows.
bool Presenter::showChangedRows(const Layout& layout) {
    if (scaling_ != Scaling::processor || !layout.smoothStep() || !stepTexture_ ||
        stepTextureWidth_ != layout.shown.width || stepTextureHeight_ != layout.shown.height ||
        !(layout.shown == shownLayout_.shown) || layout.stepWidth != shownLayout_.stepWidth ||
        layout.stepHeight != shownLayout_.stepHeight || frame_.width != shownFrame_.width ||
        frame_.height != shownFrame_.height)
        return false;
    const auto rowChanged = [&](int y) {
        const auto at = static_cast<std::ptrdiff_t>(y) * frame_.width;
        return !std::equal(frame_.pixels.begin() + at, frame_.pixels.begin() + at + frame_.width,
                           shownFrame_.pixels.begin() + at);
    };
    int first = 0, last = frame_.height - 1;
    while (first <= last && !rowChanged(first)) ++first;
    while (last > first && !rowChanged(last)) --last;
    if (first > last) return true;  // nothing to draw
    const SharpScaler::Rows rows = scaler_.rowsReached(frame_, layout, first, last);
    const SDL_Rect band{0, rows.first, layout.shown.width, rows.last - rows.first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(stepTexture_.get(), &band, &pixels, &pitch) != 0) return false;
    scaler_.scaleRows(frame_, layout, static_cast<std::uint32_t*>(pixels), pitch / 4, rows.first,
                      rows.last);
    SDL_UnlockTexture(stepTexture_.get());
    const SDL_Rect target{layout.shown.x, layout.shown.y + band.y, band.w, band.h};
    SDL_RenderCopy(renderer_.get(), stepTexture_.get(), &band, &target);
    return true;
}

// Read back before the present, while the picture drawn is still the one
// the renderer reads.
void Presenter::saveScreenshot(const Rect& area) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(area.width * area.height * 3));
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    if (SDL_RenderReadPixels(renderer_.get(), &rect, SDL_PIXELFORMAT_RGB24, rgb.data(),
                             area.width * 3) != 0) {
        report_(failure(std::string("cannot read the window for a screenshot: ") + SDL_GetError()));
        return;
    }
    if (const Result<void> saved = window::saveScreenshot(area.width, area.height, rgb); !saved)
        report_(failure(saved.error()));
}

}  // namespace host::window
