#include "host/window/window_host.hpp"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "host/bell.hpp"
#include "host/display_frame.hpp"
#include "host/final_screen.hpp"
#include "host/message_text.hpp"
#include "host/session.hpp"
#include "host/window/beeper.hpp"
#include "host/window/display_loss.hpp"
#include "host/window/layout.hpp"
#include "host/window/pointer_hider.hpp"
#include "host/window/presenter.hpp"
#include "host/window/quiet_standard_error.hpp"
#include "host/window/renderer_choice.hpp"
#include "host/window/sdl_handles.hpp"
#include "host/window/sdl_keys.hpp"
#include "host/window/wayland_connection.hpp"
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

class WindowHost final : public Screen, public RunEnd {
  public:
    WindowHost(const WindowSettings& window, ProblemReport report)
        : report_(std::move(report)),
          aspect_(window.aspect),
          scale_(window.scale),
          fullscreen_(window.fullscreen),
          look_(window.look),
          start_(Clock::now()),
          beeper_(window.mute) {}

    ~WindowHost() override { close(); }

    Result<void> open();

    void present(pc::Pc& pc, Pacing pacing) override {
        if (presenter_ && presenter_->presentDue(pacing)) show(pc.vga, Redraw::always);
    }
    void waitForFrame(pc::Pc&, const FrameDue& due) override {
        // Each present waits for a refresh: the frame stays on show for its
        // refreshes, and the next one comes with the refresh after them.
        if (due.pacing == Pacing::byRefresh && presenter_ && !hidden_)
            for (int i = 1; i < due.refreshes; ++i) presenter_->repeat();
        if (due.deadline) std::this_thread::sleep_until(*due.deadline);
    }
    void pump(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override {
        show(pc.vga, Redraw::ifChanged);
        sleepUntilInput();
    }
    // A hidden window's presents may wait for nothing, or for ever: it goes
    // by the clock, drawing nothing.
    std::optional<double> refreshRate() const override {
        if (!presenter_ || hidden_ || lost_ != DisplayLoss::none) return std::nullopt;
        return presenter_->refreshRate();
    }
    bool inputEnded() const override { return false; }
    // Also once the window is closed: the run-time then sees that the user
    // has quit and ends the program.
    bool quitRequested() const override { return quit_ || !window_; }

    void shutdown(pc::Pc&) override { close(); }
    bool showsDisplay() const override { return true; }
    bool keepEndScreen(pc::Pc& pc) override;
    std::string lastTextScreen(const pc::Vga& vga) const override;
    std::optional<Error> displayLoss() const override { return describeLoss(lost_, displayName_); }

  private:
    Result<void> openQuietly();
    WindowHandle makeWindow(int width, int height) const;
    void close();
    void handle(const SDL_Event& event, pc::Pc& pc);
    void toggleFullscreen();
    void checkConnection();
    void sleepUntilInput();
    void show(const pc::Vga& vga, Redraw redraw);
    void followDisplay();
    void fitFrame();
    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    ProblemReport report_;
    std::optional<Error> scaleNote_;
    Aspect aspect_;
    int scale_;
    bool fullscreen_;
    Look look_;
    Clock::time_point start_;

    // In the order they are made; they go in the opposite one.
    SdlVideo video_;
    WindowHandle window_;
    std::optional<Presenter> presenter_;

    int xConnection_ = -1;  // the X server's socket, to sleep on while waiting
    WaylandConnection wayland_;
    DisplayLoss lost_ = DisplayLoss::none;
    std::string displayName_;

    bool quit_ = false;
    bool hidden_ = false;  // minimised or hidden: nothing is drawn
    SDL_Rect usable_{};    // the desktop's usable area when the window opened
    int shownScale_ = 1;
    bool frameFitted_ = false;
    double shownAt_ = 0;
    KeyTranslator keys_;
    PointerHider pointer_;
    Beeper beeper_;
    BellQueue bells_;
    std::string lastText_;  // the last text screen shown, for the terminal
};

Result<void> WindowHost::open() {
    const Result<void> opened = openQuietly();
    // Said once standard error is ours again.
    if (opened && scaleNote_) report_(*scaleNote_);
    return opened;
}

WindowHandle WindowHost::makeWindow(int width, int height) const {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    WindowHandle window(SDL_CreateWindow("starfield", SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height, flags));
    if (window) setWindowIcon(window.get());
    return window;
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
    if (!video_.start())
        return failure("the display " +
                       shownInMessage(session.x11.empty() ? session.wayland : session.x11) +
                       " cannot be reached (" + shownInMessage(SDL_GetError()) + ")");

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
    window_ = makeWindow(width, height);
    if (!window_) return failure(SDL_GetError());

    Result<ChosenRenderer> chosen =
        chooseRenderer(window_, [&] { return makeWindow(width, height); });
    if (!chosen) return failure(chosen.error());
    presenter_.emplace(std::move(chosen->renderer), chosen->scaling, aspect_, look_, 0, report_);
    followDisplay();
    SDL_SetWindowMinimumSize(window_.get(), kUnitWidth / 2, kUnitHeightSquare / 2);
    xConnection_ = x11SocketOf(window_.get());
    watchX11(window_.get());
    wayland_.watch(window_.get());
    displayName_ = xConnection_ >= 0     ? x11DisplayName()
                   : wayland_.watching() ? session.wayland
                                         : "";

    SDL_StartTextInput();
    pointer_.start(fullscreen_);
    presenter_->showBlack();
    SDL_ShowWindow(window_.get());
    shownAt_ = seconds();
    usable_ = usable;
    shownScale_ = scale.scale;
    return {};
}

// The window manager's frame is known only some time after the window is
// shown: a window whose title bar would stand off the screen is then made
// smaller, once.
void WindowHost::fitFrame() {
    if (frameFitted_ || fullscreen_ || usable_.w <= 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) == 0 &&
                       top + left + bottom + right > 0;
    if (!known) {
        // A window manager that draws no frame: given two seconds from the
        // show, which a loaded machine may take to tell a frame.
        frameFitted_ = seconds() - shownAt_ > 2;
        return;
    }
    frameFitted_ = true;
    const int unitHeight = aspect_ == Aspect::square ? kUnitHeightSquare : kUnitHeight43;
    // Only the title bar and the bottom edge count: a frame's sides a pixel
    // past the screen's edges hide nothing a person misses.
    const WindowScale framed =
        windowScale(shownScale_, usable_.w, usable_.h - top - bottom, kUnitWidth, unitHeight);
    if (framed.scale >= shownScale_) return;
    SDL_SetWindowSize(window_.get(), kUnitWidth * framed.scale, unitHeight * framed.scale);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (scale_ > 0)
        report_(failure(
            "--scale=" + std::to_string(scale_) + " does not fit the screen (" +
            std::to_string(usable_.w) + "x" + std::to_string(usable_.h) +
            " usable, less the window's frame); using --scale=" + std::to_string(framed.scale)));
    shownScale_ = framed.scale;
}

void WindowHost::close() {
    beeper_.close();
    if (lost_ != DisplayLoss::none) {
        // On X every call on a broken connection fails, and closing it ends
        // the process; taking down a window that is already gone waits for
        // news of it that never comes. Nothing is gained by closing on a
        // compositor that has gone either. What SDL holds goes with the
        // process.
        if (presenter_) presenter_->abandon();
        abandon(window_);
        video_.abandon();
        presenter_.reset();
        return;
    }
    presenter_.reset();
    window_.reset();
    if (video_.started()) {
        video_.stop();
        unwatchX11();
    }
}

void WindowHost::pump(pc::Pc& pc) {
    if (!window_ || lost_ != DisplayLoss::none) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, pc);
    keys_.endOfBatch(pc.keyboard);
    checkConnection();
    if (lost_ != DisplayLoss::none) return;
    fitFrame();
    beeper_.ring(bells_.take(pc.vga, Clock::now()));
    beeper_.settle();
    pointer_.update(fullscreen_);
    if (presenter_->screenshotWanted()) show(pc.vga, Redraw::always);
}

void WindowHost::checkConnection() {
    if (lost_ != DisplayLoss::none) return;
    switch (x11Loss()) {
        case X11Loss::none:
            break;
        case X11Loss::serverGone:
            lost_ = DisplayLoss::xServerGone;
            break;
        case X11Loss::windowDestroyed:
            lost_ = DisplayLoss::windowDestroyed;
            break;
    }
    // SDL has told of this as a request to quit, which would end the run
    // as if the user had closed the window.
    if (lost_ == DisplayLoss::none && wayland_.broken()) lost_ = DisplayLoss::compositorGone;
    if (lost_ != DisplayLoss::none) quit_ = true;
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
    if (const auto hide = pointer_.hideDue())
        next = std::min(next, now + std::chrono::duration<double>(*hide - Clock::now()).count());
    SDL_PumpEvents();  // drawing may have read events off the socket
    checkConnection();
    if (lost_ != DisplayLoss::none || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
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

// The refresh of the display the window is on, which changes when the
// window is moved to another monitor or the monitor's mode changes.
void WindowHost::followDisplay() {
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_.get());
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) mode.refresh_rate = 0;
    presenter_->setRefreshRate(mode.refresh_rate);
}

void WindowHost::show(const pc::Vga& vga, Redraw redraw) {
    if (!presenter_ || lost_ != DisplayLoss::none) return;
    // A screenshot still draws: it is what the window would show.
    if (hidden_ && !presenter_->screenshotWanted()) return;
    if (!presenter_->show(vga, blinkPhaseAt(seconds()), redraw)) return;
    if (vga.isTextMode())
        if (std::string text = finalScreenText(vga); !text.empty()) lastText_ = std::move(text);
}

bool WindowHost::keepEndScreen(pc::Pc& pc) {
    if (quit_ || !window_) return false;
    // The end screen first, so that a title saying the program has ended
    // never stands over the last frame of the animation.
    show(pc.vga, Redraw::always);
    SDL_SetWindowTitle(window_.get(), "starfield (ended)");
    pc.keyboard.flush();
    return true;
}

std::string WindowHost::lastTextScreen(const pc::Vga& vga) const {
    std::string now = finalScreenText(vga);
    return now.empty() ? lastText_ : now;
}

void WindowHost::handle(const SDL_Event& event, pc::Pc& pc) {
    if (event.type == SDL_SYSWMEVENT) {
        noteX11Event(*event.syswm.msg);
        return;
    }
    if (event.type == SDL_MOUSEMOTION) pointer_.moved(fullscreen_);
    KeyTranslator::Actions actions;
    keys_.feed(event, pc.keyboard, actions);
    if (actions.toggleFullscreen) toggleFullscreen();
    if (actions.screenshot) presenter_->takeScreenshot();
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                    hidden_ = false;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    followDisplay();
                    break;
                default:
                    break;
            }
            presenter_->invalidate();  // exposed, resized, moved to another screen: draw anew
            break;
        case SDL_DISPLAYEVENT:
            followDisplay();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->invalidate();
            break;
        default:
            break;
    }
}

void WindowHost::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    pointer_.update(fullscreen_);
    presenter_->invalidate();
}

}  // namespace

Result<OpenScreen> openWindow(const WindowSettings& window, ProblemReport report) {
    auto host = std::make_unique<WindowHost>(window, std::move(report));
    if (const Result<void> opened = host->open(); !opened) return failure(opened.error());
    return OpenScreen::of(std::move(host));
}

}  // namespace host::window
