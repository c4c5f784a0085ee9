#pragma once
// The terminal as a device: opened, taken into raw mode, its size, given back.

#include <termios.h>

#include <memory>
#include <string>

#include "host/result.hpp"

namespace host::terminal {

struct TerminalSize {
    int columns = 80;
    int rows = 25;
    double cellAspect = 0.5;  // a cell's width over its height
};

// The terminal we draw on, opened by its own name (normally /dev/tty, the
// controlling terminal) so that redirected standard input or output do not
// matter, and so that the non-blocking mode we use stays on our own open
// description, never on the shell's.
class TerminalDevice {
  public:
    static Result<std::unique_ptr<TerminalDevice>> open(const std::string& path);
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    int fd() const { return fd_; }

    // Raw input (no echo, no line editing, no signal keys, no flow control),
    // then the bytes that set the screen up; the signal handlers learn how
    // to undo both. Again after a suspend.
    void take(const std::string& enterBytes, const std::string& leaveBytes);
    // More set-up on a terminal already taken, and the new way back.
    void extend(const std::string& moreEnterBytes, const std::string& leaveBytes);
    // The leave bytes and the modes as they were found. Idempotent.
    void giveBack();
    bool taken() const { return taken_; }
    // A signal's handler has already given the terminal back: nothing more
    // is written to it.
    void givenBackElsewhere();

    bool inForeground() const;
    TerminalSize size() const;

  private:
    explicit TerminalDevice(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    int fd_;
    termios saved_;
    bool taken_ = false;
    bool handlersInstalled_ = false;
    std::string leaveBytes_;
};

// Writes all bytes, waiting for the terminal at most the given time in all.
bool writeWithin(int fd, std::string_view bytes, int milliseconds);

}  // namespace host::terminal
