#include "host/window/window_host.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "host/bell.hpp"
#include "host/display_frame.hpp"
#include "host/final_screen.hpp"
#include "host/png_writer.hpp"
#include "host/session.hpp"
#include "host/window/beeper.hpp"
#include "host/window/layout.hpp"
#include "host/window/quiet_standard_error.hpp"
#include "host/window/sdl_keys.hpp"
#include "host/window/sharp_scaler.hpp"
#include "host/window/window_icon.hpp"
#include "host/window/x11_connection.hpp"
#include "pc/pc.hpp"

namespace host::window {
namespace {

using Clock = std::chrono::steady_clock;

// A scale unit of the window: the 320x200 picture at 4:3, or with square
// pixels.
constexpr int kUnitWidth = 320;
constexpr int kUnitHeight43 = 240;
constexpr int kUnitHeightSquare = 200;

// The first free numbered name in the current folder, claimed at once so
// that two screenshots never share one.
Result<std::string> claimScreenshotName() {
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "starfield-%04d.png", n);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return std::string(name);
        }
        if (errno != EEXIST)
            return failure(std::string("cannot write ") + name + ": " + std::strerror(errno));
    }
    return failure("no free screenshot name left in this folder");
}

// What a frame is composed from, to tell without composing it whether it
// would come out as the one on show. Idle at the prompt, that is nearly
// every time the window wakes up.
struct ComposedFrom {
    pc::Vga vga;
    BlinkPhase blink;
    bool valid = false;

    bool same(const pc::Vga& now, BlinkPhase nowBlink) const {
        return valid && blink.cursorOn == nowBlink.cursorOn && blink.textOn == nowBlink.textOn &&
               vga.biosMode == now.biosMode && vga.columns == now.columns && vga.rows == now.rows &&
               vga.cursorRow == now.cursorRow && vga.cursorColumn == now.cursorColumn &&
               vga.cursorVisible == now.cursorVisible && vga.cursorShape == now.cursorShape &&
               vga.text == now.text && vga.palette == now.palette &&
               (now.isTextMode() || vga.picture == now.picture);
    }
    void take(const pc::Vga& now, BlinkPhase nowBlink) {
        vga = now;
        blink = nowBlink;
        valid = true;
    }
};

class WindowHost final : public Screen, public RunEnd {
  public:
    WindowHost(const WindowSettings& window, ProblemReport report)
        : report_(std::move(report)),
          aspect_(window.aspect),
          scale_(window.scale),
          fullscreen_(window.fullscreen),
          start_(Clock::now()),
          beeper_(window.mute) {}

    ~WindowHost() override { close(); }

    Result<void> open();

    void present(pc::Pc& pc, Pacing pacing) override {
        if (presentDue(pacing)) show(pc.vga, true);
    }
    void waitForFrame(pc::Pc&, const FrameDue& due) override {
        if (due.deadline) std::this_thread::sleep_until(*due.deadline);
    }
    void pump(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override {
        show(pc.vga, false);
        sleepUntilInput();
    }
    bool inputEnded() const override { return false; }
    // Also once the window is closed: the run-time then sees that the user
    // has quit and ends the program.
    bool quitRequested() const override { return quit_ || !window_; }

    void shutdown(pc::Pc&) override { close(); }
    bool showsDisplay() const override { return true; }
    bool keepEndScreen(pc::Pc& pc) override;
    std::string lastTextScreen(const pc::Vga& vga) const override;
    std::optional<Error> displayLoss() const override;

  private:
    Result<void> openQuietly();
    void close();
    void handle(const SDL_Event& event, pc::Pc& pc);
    void toggleFullscreen();
    void notePointer(const SDL_Event& event);
    void updatePointer();
    void checkConnection();
    void sleepUntilInput();
    bool presentDue(Pacing pacing) const;
    void show(const pc::Vga& vga, bool always);
    SDL_Texture* shownTexture(const Layout& layout);
    bool showChangedRows(const Layout& layout);
    bool ensureTexture(SDL_Texture*& texture, int& width, int& height, int wantWidth,
                       int wantHeight, int access, SDL_ScaleMode mode);
    void saveScreenshot(const Rect& area);
    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    ProblemReport report_;
    std::optional<Error> scaleNote_;
    Aspect aspect_;
    int scale_;
    bool fullscreen_;
    Clock::time_point start_;

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frameTexture_ = nullptr;
    int frameTextureWidth_ = 0, frameTextureHeight_ = 0;
    SDL_Texture* stepTexture_ = nullptr;
    int stepTextureWidth_ = 0, stepTextureHeight_ = 0;
    bool vsync_ = false;
    bool softwareScaling_ = false;
    int xConnection_ = -1;  // the X server's socket, to sleep on while waiting
    SharpScaler scaler_;
    Clock::duration refreshPeriod_{};
    Clock::time_point lastPresent_{};

    Frame frame_, shownFrame_;
    Layout shownLayout_;
    ComposedFrom composedFrom_;
    bool dirty_ = true;  // the window needs drawing even if the frame is unchanged
    bool quit_ = false;
    bool screenshotWanted_ = false;
    KeyTranslator keys_;

    Beeper beeper_;
    BellQueue bells_;

    // The pointer hides once it has been still for a while.
    Clock::time_point pointerMoved_{};
    bool pointerShown_ = true;

    X11Loss lost_ = X11Loss::none;
    std::string displayName_;
    std::string lastText_;  // the last text screen shown, for the terminal
};

constexpr auto kPointerRest = std::chrono::seconds(1);

// Whether a renderer's graphics library draws with the processor (as under
// a virtual X server): then SDL's own software renderer costs less.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software", "swrast"})
        if (std::strstr(name, software)) return true;
    return false;
}

// Without a graphics device node, any graphics library can only draw in
// software; asking it costs a tenth of a second for nothing.
bool graphicsDeviceExists() {
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error) ||
           std::filesystem::exists("/dev/nvidiactl", error);
}

Result<void> WindowHost::open() {
    const Result<void> opened = openQuietly();
    // Said once standard error is ours again.
    if (opened && scaleNote_) report_(*scaleNote_);
    return opened;
}

Result<void> WindowHost::openQuietly() {
    QuietStandardError quiet;
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    // Only the session's own display, never the console's screen.
    const GraphicalSession session = GraphicalSession::current();
    std::string drivers;
    if (!session.x11.empty()) drivers = "x11";
    if (!session.wayland.empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty())
        return failure(
            "there is no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    // SIGINT and SIGTERM end a window run as they end any other, through
    // the launcher's stop signals, not as a quiet "quit".
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return failure("the display " + (session.x11.empty() ? session.wayland : session.x11) +
                       " cannot be reached (" + SDL_GetError() + ")");
    sdlStarted_ = true;

    const int unitHeight = aspect_ == Aspect::square ? kUnitHeightSquare : kUnitHeight43;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    const WindowScale scale = windowScale(scale_, usable.w, usable.h, kUnitWidth, unitHeight);
    if (scale.reduced)
        scaleNote_ = failure("--scale=" + std::to_string(scale_) + " does not fit the screen (" +
                             std::to_string(usable.w) + "x" + std::to_string(usable.h) +
                             " usable); using --scale=" + std::to_string(scale.scale));
    const int width = kUnitWidth * scale.scale;
    const int height = unitHeight * scale.scale;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto createWindow = [&] {
        window_ = SDL_CreateWindow("starfield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (window_) setWindowIcon(window_);
        return window_ != nullptr;
    };
    if (!createWindow()) return failure(SDL_GetError());

    // A renderer the user names in SDL_RENDER_DRIVER is taken as it is.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool chosen = named && *named;
    if (chosen ? std::strcmp(named, "software") != 0 : graphicsDeviceExists()) {
        renderer_ = SDL_CreateRenderer(
            window_, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ && !chosen && drawsInSoftware(renderer_)) {
            // The window was made for that library; start again without it.
            SDL_DestroyRenderer(renderer_);
            SDL_DestroyWindow(window_);
            renderer_ = nullptr;
            if (!createWindow()) return failure(SDL_GetError());
        }
    }
    if (!renderer_) {
        // Straight into the X server's shared memory, not through a
        // graphics library that would draw in software too.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        softwareScaling_ = true;
    }
    if (!renderer_) return failure(SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        refreshPeriod_ = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / mode.refresh_rate));
    SDL_SetWindowMinimumSize(window_, kUnitWidth / 2, kUnitHeightSquare / 2);
    xConnection_ = x11SocketOf(window_);
    watchX11(window_);
    displayName_ = x11DisplayName();

    SDL_StartTextInput();
    pointerMoved_ = Clock::now() - kPointerRest;
    updatePointer();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_ShowWindow(window_);
    return {};
}

void WindowHost::close() {
    beeper_.close();
    if (lost_ != X11Loss::none) {
        // Every call on a broken connection fails, and closing it ends the
        // process; taking down a window that is already gone waits for
        // news of it that never comes. What SDL holds goes with the process.
        renderer_ = nullptr;
        window_ = nullptr;
        sdlStarted_ = false;
        return;
    }
    if (stepTexture_) SDL_DestroyTexture(stepTexture_);
    if (frameTexture_) SDL_DestroyTexture(frameTexture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    stepTexture_ = frameTexture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) {
        SDL_Quit();
        unwatchX11();
    }
    sdlStarted_ = false;
}

bool WindowHost::presentDue(Pacing pacing) const {
    // With vsync a present waits for the display's next refresh. When the
    // animation runs faster than the display refreshes, a frame that would
    // only wait for the refresh its predecessor already had is skipped, so
    // the animation keeps its pace.
    if (!vsync_ || refreshPeriod_.count() == 0 || pacing == Pacing::unpaced) return true;
    return Clock::now() - lastPresent_ >= refreshPeriod_ / 2;
}

void WindowHost::pump(pc::Pc& pc) {
    if (!window_ || lost_ != X11Loss::none) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, pc);
    keys_.endOfBatch(pc.keyboard);
    checkConnection();
    if (lost_ != X11Loss::none) return;
    beeper_.ring(bells_.take(pc.vga, Clock::now()));
    beeper_.settle();
    updatePointer();
    if (screenshotWanted_) show(pc.vga, true);
}

void WindowHost::checkConnection() {
    if (lost_ != X11Loss::none) return;
    lost_ = x11Loss();
    if (lost_ != X11Loss::none) quit_ = true;
}

void WindowHost::notePointer(const SDL_Event& event) {
    if (event.type != SDL_MOUSEMOTION) return;
    pointerMoved_ = Clock::now();
    updatePointer();
}

void WindowHost::updatePointer() {
    const bool shown = !fullscreen_ && Clock::now() - pointerMoved_ < kPointerRest;
    if (shown == pointerShown_) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = shown;
}

void WindowHost::sleepUntilInput() {
    // Sleep until input comes, the cursor's blink changes or the pointer is
    // due to hide: on the X server's socket where there is one, else a few
    // milliseconds at a time. Not SDL_WaitEventTimeout: its wake-up message
    // travels on a second X connection and can reach the server after the
    // window the user closed is destroyed, and the X error that follows
    // ends the process.
    const double now = seconds();
    double next = nextBlinkChange(now);
    if (pointerShown_)
        next = std::min(
            next,
            now +
                std::chrono::duration<double>(pointerMoved_ + kPointerRest - Clock::now()).count());
    SDL_PumpEvents();  // drawing may have read events off the socket
    checkConnection();
    if (lost_ != X11Loss::none || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    const int until = std::max(0, static_cast<int>(std::ceil((next - now) * 1000.0))) + 1;
    if (xConnection_ >= 0) {
        pollfd x{xConnection_, POLLIN, 0};
        ::poll(&x, 1, until);
        return;
    }
    for (double left = next - now; left > 0; left = next - seconds()) {
        SDL_Delay(static_cast<Uint32>(std::clamp(std::ceil(left * 1000.0), 1.0, 5.0)));
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) break;
    }
}

bool WindowHost::keepEndScreen(pc::Pc& pc) {
    if (quit_ || !window_) return false;
    // The end screen first, so that a title saying the program has ended
    // never stands over the last frame of the animation.
    show(pc.vga, true);
    SDL_SetWindowTitle(window_, "starfield (ended)");
    pc.keyboard.flush();
    return true;
}

std::string WindowHost::lastTextScreen(const pc::Vga& vga) const {
    std::string now = finalScreenText(vga);
    return now.empty() ? lastText_ : now;
}

std::optional<Error> WindowHost::displayLoss() const {
    const std::string display = displayName_.empty() ? "" : " " + displayName_;
    switch (lost_) {
        case X11Loss::none:
            return std::nullopt;
        case X11Loss::serverGone:
            return failure("the window's display" + display +
                           " went away (the connection to its X server broke)");
        case X11Loss::windowDestroyed:
            return failure("another program destroyed the window");
    }
    return std::nullopt;
}

void WindowHost::handle(const SDL_Event& event, pc::Pc& pc) {
    if (event.type == SDL_SYSWMEVENT) {
        noteX11Event(*event.syswm.msg);
        return;
    }
    notePointer(event);
    KeyTranslator::Actions actions;
    keys_.feed(event, pc.keyboard, actions);
    if (actions.toggleFullscreen) toggleFullscreen();
    if (actions.screenshot) screenshotWanted_ = true;
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            dirty_ = true;  // exposed, resized, moved to another screen: draw anew
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            dirty_ = true;
            break;
        default:
            break;
    }
}

void WindowHost::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    updatePointer();
    dirty_ = true;
}

bool WindowHost::ensureTexture(SDL_Texture*& texture, int& width, int& height, int wantWidth,
                               int wantHeight, int access, SDL_ScaleMode mode) {
    if (texture && width == wantWidth && height == wantHeight) return true;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, wantWidth, wantHeight);
    width = height = 0;
    if (!texture) return false;
    width = wantWidth;
    height = wantHeight;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, mode);
    return true;
}

// The frame as a texture of the shown size, or of the frame's size for the
// renderer to scale. Nothing when a texture cannot be had.
SDL_Texture* WindowHost::shownTexture(const Layout& layout) {
    if (softwareScaling_ && layout.smoothStep()) {
        void* pixels = nullptr;
        int pitch = 0;
        if (!ensureTexture(stepTexture_, stepTextureWidth_, stepTextureHeight_, layout.shown.width,
                           layout.shown.height, SDL_TEXTUREACCESS_STREAMING,
                           SDL_ScaleModeNearest) ||
            SDL_LockTexture(stepTexture_, nullptr, &pixels, &pitch) != 0)
            return nullptr;
        scaler_.scale(frame_, layout, static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(stepTexture_);
        return stepTexture_;
    }
    if (!ensureTexture(frameTexture_, frameTextureWidth_, frameTextureHeight_, frame_.width,
                       frame_.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
        return nullptr;
    SDL_UpdateTexture(frameTexture_, nullptr, frame_.pixels.data(), frame_.width * 4);
    if (!layout.smoothStep()) return frameTexture_;
    // Both steps on the graphics processor: enlarge into a target texture
    // with hard edges, which the final copy then reduces smoothly.
    if (!ensureTexture(stepTexture_, stepTextureWidth_, stepTextureHeight_, layout.stepWidth,
                       layout.stepHeight, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear) ||
        SDL_SetRenderTarget(renderer_, stepTexture_) != 0)
        return frameTexture_;
    SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return stepTexture_;
}

void WindowHost::show(const pc::Vga& vga, bool always) {
    if (!renderer_ || lost_ != X11Loss::none) return;
    const BlinkPhase blink = blinkPhaseAt(seconds());
    const bool redraw = always || dirty_ || screenshotWanted_;
    if (!redraw && composedFrom_.same(vga, blink)) return;
    composeFrame(vga, blink, frame_);
    composedFrom_.take(vga, blink);
    if (!redraw && frame_ == shownFrame_) return;
    if (vga.isTextMode())
        if (std::string text = finalScreenText(vga); !text.empty()) lastText_ = std::move(text);

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const bool square = aspect_ == Aspect::square;
    const Layout layout =
        layoutFor(outputWidth, outputHeight, frame_.width, frame_.height,
                  square ? frame_.squareWidth : 4, square ? frame_.squareHeight : 3);
    const SDL_Rect shown{layout.shown.x, layout.shown.y, layout.shown.width, layout.shown.height};
    if (dirty_ || screenshotWanted_ || !showChangedRows(layout)) {
        // The bars beside the picture, if there are any.
        if (layout.shown.width != outputWidth || layout.shown.height != outputHeight) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        if (SDL_Texture* texture = shownTexture(layout))
            SDL_RenderCopy(renderer_, texture, nullptr, &shown);
    }
    shownLayout_ = layout;
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        saveScreenshot(layout.shown);
    }
    SDL_RenderPresent(renderer_);
    lastPresent_ = Clock::now();
    std::swap(shownFrame_, frame_);
    dirty_ = false;
}

// Where the processor scales, a blinking cursor would otherwise cost the
// whole window's scaling a few times a second: only the rows the change
// reaches are scaled and drawn again, over what the window still shows.
bool WindowHost::showChangedRows(const Layout& layout) {
    if (!softwareScaling_ || !layout.smoothStep() || !stepTexture_ ||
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
    if (SDL_LockTexture(stepTexture_, &band, &pixels, &pitch) != 0) return false;
    scaler_.scaleRows(frame_, layout, static_cast<std::uint32_t*>(pixels), pitch / 4, rows.first,
                      rows.last);
    SDL_UnlockTexture(stepTexture_);
    const SDL_Rect target{layout.shown.x, layout.shown.y + band.y, band.w, band.h};
    SDL_RenderCopy(renderer_, stepTexture_, &band, &target);
    return true;
}

void WindowHost::saveScreenshot(const Rect& area) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(area.width * area.height * 3));
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGB24, rgb.data(), area.width * 3) !=
        0) {
        report_(failure(std::string("cannot read the window for a screenshot: ") + SDL_GetError()));
        return;
    }
    const Result<std::string> name = claimScreenshotName();
    const Result<void> written =
        name ? writeRgbPng(*name, area.width, area.height, rgb) : failure(name.error());
    if (!written) report_(failure(written.error()));
}

}  // namespace

Result<OpenScreen> openWindow(const WindowSettings& window, ProblemReport report) {
    auto host = std::make_unique<WindowHost>(window, std::move(report));
    if (const Result<void> opened = host->open(); !opened) return failure(opened.error());
    return OpenScreen::of(std::move(host));
}

}  // namespace host::window
