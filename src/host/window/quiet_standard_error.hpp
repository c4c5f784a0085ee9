#pragma once
// Standard error silenced while the libraries under SDL set themselves up.

namespace host::window {

// Libraries below SDL (the Wayland client, the graphics drivers, the sound
// library) write their complaints straight to standard error. While the
// window or the audio is being set up, those go nowhere: the launcher tells
// the one thing that matters, and a missing sound card matters not at all.
class QuietStandardError {
  public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace host::window
