/*
 * Owns the terminal's descriptor and the modes found when it was opened, and undoes its changes
 * from those. take() switches to raw mode and may be called again after a suspend; extend() adds
 * to that. giveBack() or givenBackElsewhere() ends it, and the destructor falls back on
 * giveBack().
 */
#include "host/terminal/terminal_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/message_text.hpp"
#include "host/terminal/terminal_signals.hpp"

namespace host::terminal {

Result<std::unique_ptr<TerminalDevice>> TerminalDevice::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(shownInMessage(path) + ": " + std::strerror(errno));
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return failure(shownInMessage(path) + " is not a terminal");
    }
    return std::unique_ptr<TerminalDevice>(new TerminalDevice(fd, saved));
}

TerminalDevice::~TerminalDevice() {
    giveBack();
    ::close(fd_);
}

void TerminalDevice::take(const std::string& enterBytes, const std::string& leaveBytes) {
    leaveBytes_ = leaveBytes;
    // Installed before anything changes, so a signal that lands midway already has the saved modes
    // and the leave bytes to work with.
    installSignalHandlers(fd_, saved_, leaveBytes_);
    handlersInstalled_ = true;
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
    taken_ = true;
    writeWithin(fd_, enterBytes, 1000);
}

void TerminalDevice::extend(const std::string& moreEnterBytes, const std::string& leaveBytes) {
    leaveBytes_ = leaveBytes;
    // The new way back is in place before the extra bytes go out, so a signal in between undoes
    // them too.
    installSignalHandlers(fd_, saved_, leaveBytes_);
    writeWithin(fd_, moreEnterBytes, 1000);
}

// The handlers go first, so they cannot send the leave bytes a second time. Clearing taken_ is
// what makes a repeated call, such as the destructor's, do nothing.
void TerminalDevice::giveBack() {
    if (handlersInstalled_) {
        removeSignalHandlers();
        handlersInstalled_ = false;
    }
    if (!taken_) return;
    taken_ = false;
    writeWithin(fd_, leaveBytes_, 1000);
    tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalDevice::givenBackElsewhere() {
    if (handlersInstalled_) {
        removeSignalHandlers();
        handlersInstalled_ = false;
    }
    taken_ = false;
}

bool TerminalDevice::inForeground() const {
    return tcgetpgrp(fd_) == getpgrp();
}

TerminalSize TerminalDevice::size() const {
    TerminalSize s;
    winsize w{};
    // A size reported as zero keeps the 80x25 default. With pixels known, 800x480 over 80x24 cells
    // gives 10 / 20, an aspect of 0.5.
    if (ioctl(fd_, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
        s.columns = w.ws_col;
        s.rows = w.ws_row;
        if (w.ws_xpixel > 0 && w.ws_ypixel > 0)
            s.cellAspect = (static_cast<double>(w.ws_xpixel) / w.ws_col) /
                           (static_cast<double>(w.ws_ypixel) / w.ws_row);
    }
    return s;
}

bool writeWithin(int fd, std::string_view bytes, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // The deadline is checked only once the terminal takes no more, so a false result may
        // follow a partial write. The poll's own result is not needed, as the next write shows
        // whether there is room.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace host::terminal
