#pragma once
// The Wayland compositor connection behind the window, watched for its loss.

struct SDL_Window;
struct wl_display;

namespace host::window {

// SDL tells of a broken connection to the compositor only as a request to
// quit, which a user's close looks like too; this tells the two apart.
class WaylandConnection {
  public:
    WaylandConnection() = default;
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // From now on watches the connection of `window`; nothing when the
    // window is not on Wayland.
    void watch(SDL_Window* window);
    bool watching() const { return display_ != nullptr; }
    // Whether the connection has broken: the compositor ended or dropped it.
    bool broken() const;

  private:
    wl_display* display_ = nullptr;
    // The client library SDL talks to the compositor through; taken from
    // SDL, never loaded for this.
    void* library_ = nullptr;
    int (*getFd_)(wl_display*) = nullptr;
    int (*getError_)(wl_display*) = nullptr;
};

}  // namespace host::window
