#pragma once
// What the window shows: the adapter's state composed, scaled, drawn where it changed.

#include <chrono>
#include <functional>
#include <optional>

#include "host/crt_look.hpp"
#include "host/display_frame.hpp"
#include "host/result.hpp"
#include "host/screen.hpp"
#include "host/window/layout.hpp"
#include "host/window/sdl_handles.hpp"
#include "host/window/sharp_scaler.hpp"
#include "host/window/window_settings.hpp"
#include "pc/vga.hpp"

namespace host::window {

// Who scales the frame up to the window.
enum class Scaling {
    renderer,   // the renderer, both steps of the layout on the graphics processor
    processor,  // the SharpScaler, into a texture of the shown size
};

// Whether the window is drawn even when its frame would come out as shown.
enum class Redraw { ifChanged, always };

class Presenter {
  public:
    using WallClock = std::chrono::steady_clock;
    // Where a screenshot that cannot be read or saved is told.
    using ProblemReport = std::function<void(const Error&)>;

    // `refreshHz` is the display's, zero when unknown.
    Presenter(RendererHandle renderer, Scaling scaling, Aspect aspect, Look look, int refreshHz,
              ProblemReport report);
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window black, before it is first shown.
    void showBlack();
    // Shows the adapter's state at the blink phase; true when the window
    // was drawn, false when what it shows already looked like that.
    bool show(const pc::Vga& vga, BlinkPhase blink, Redraw redraw);
    // Whether a frame of the animation is worth presenting now.
    bool presentDue(Pacing pacing) const;
    // Shows what was shown last once more, for one more refresh.
    void repeat();
    // The display's refreshes a second where presenting waits for them.
    std::optional<double> refreshRate() const;
    // The window is on a display of this refresh (0: unknown), maybe another.
    void setRefreshRate(int hz);

    // The window was exposed, resized or moved: the next show draws anew.
    void invalidate() { dirty_ = true; }
    // The next show also saves what it draws as a screenshot.
    void takeScreenshot() { screenshotWanted_ = true; }
    bool screenshotWanted() const { return screenshotWanted_; }

    // Lets go of the renderer and its textures without destroying them:
    // the display they were on is gone.
    void abandon();

  private:
    SDL_Texture* shownTexture(const Layout& layout);
    SDL_Texture* monitorTexture(const Layout& layout);
    bool showChangedRows(const Layout& layout);
    bool ensureTexture(TextureHandle& texture, int& width, int& height, int wantWidth,
                       int wantHeight, int access, SDL_ScaleMode mode);
    void saveScreenshot(const Rect& area);
    void presentNow();

    // What a frame is composed from, to tell without composing it whether
    // it would come out as the one on show. Idle at the prompt, that is
    // nearly every time the window wakes up.
    struct ComposedFrom {
        pc::Vga vga;
        BlinkPhase blink;
        bool valid = false;

        bool same(const pc::Vga& now, BlinkPhase nowBlink) const;
        void take(const pc::Vga& now, BlinkPhase nowBlink);
    };

    // Declared before its textures, so that they are destroyed first.
    RendererHandle renderer_;
    TextureHandle frameTexture_;
    int frameTextureWidth_ = 0, frameTextureHeight_ = 0;
    TextureHandle stepTexture_;
    int stepTextureWidth_ = 0, stepTextureHeight_ = 0;
    Scaling scaling_;
    Aspect aspect_;
    Look look_;
    bool lookFellBack_ = false;  // said once that the window is too small for it
    bool vsync_ = false;
    int refreshHz_ = 0;
    WallClock::duration refreshPeriod_;
    WallClock::time_point lastPresent_{};
    // Presents in a row that came back well within a refresh: a driver
    // that says it waits for the refresh but does not.
    int quickPresents_ = 0;
    bool presentsWait_ = true;
    // What the last show drew, for a repeat.
    SDL_Texture* shownTexture_ = nullptr;
    SDL_Rect shownRect_{};
    bool shownWithBars_ = false;
    ProblemReport report_;

    SharpScaler scaler_;
    CrtLook monitor_;
    Frame frame_, shownFrame_;
    Layout shownLayout_;
    ComposedFrom composedFrom_;
    bool dirty_ = true;  // the window needs drawing even if the frame is unchanged
    bool screenshotWanted_ = false;
};

}  // namespace host::window
