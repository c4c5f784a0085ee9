#include "host/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/stop_signals.hpp"

namespace host::terminal {
namespace {

// Signals whose default action ends the process (the last text screen is
// repeated after these, as after any other ending): kEndingSignals, and the
// real-time ones ...
// ... and faults, after which only the terminal itself is given back.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

volatile std::sig_atomic_t gFd = -1;
termios gSaved{};
char gLeave[512];
std::size_t gLeaveLength = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
int gWake[2] = {-1, -1};
struct sigaction gPrevious[kSignalLimit];
bool gInstalled[kSignalLimit];
std::terminate_handler gPreviousTerminate = nullptr;
bool gActive = false;
// The last text screen, in two buffers: the one not in use is filled, then
// made current, so a handler always finds a whole one.
char gLastText[2][16384];
std::size_t gLastTextLength[2] = {0, 0};
volatile std::sig_atomic_t gLastTextCurrent = 0;
// A held stop signal (a recording's) lets the run go on to its end after
// the handler has given the text; the launcher must not give it twice.
volatile std::sig_atomic_t gLastTextGiven = 0;

void wake() {
    if (gWake[1] >= 0) {
        const ssize_t ignored = ::write(gWake[1], "x", 1);
        (void)ignored;
    }
}

void writeAllNow(int fd, const char* bytes, std::size_t length) {
    int stalls = 0;
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && ++stalls <= 20) {
            // The terminal is behind; wait a little for it, not forever.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        return;
    }
}

void onEnding(int sig) {
    const int savedErrno = errno;
    // Held for the launcher, the run ends the usual way: the answers still
    // on the link come in before the terminal is given back, where they
    // would be the shell's input.
    if (holdStopSignal(sig)) {
        wake();
        errno = savedErrno;
        return;
    }
    const int fd = gFd;
    restoreTerminalNow();
    if (fd >= 0) {
        const int current = gLastTextCurrent;
        writeAllNow(fd, gLastText[current], gLastTextLength[current]);
        gLastTextGiven = 1;
    }
    sigaction(sig, &gPrevious[sig], nullptr);
    raise(sig);
    errno = savedErrno;
}

// The file-size limit's SIGXFSZ only makes a write fail (EFBIG); the run
// goes on to report it, so the terminal stays ours.
void onFileSizeSignal(int sig, siginfo_t* info, void*) {
    if (isFileSizeLimit(sig, info)) return;
    onEnding(sig);
}

void onTerminate(int sig) {
    const int savedErrno = errno;
    restoreTerminalNow();
    // Whatever was there before us (the default, or a sanitizer's report)
    // now acts; SA_NODEFER lets it act at once.
    sigaction(sig, &gPrevious[sig], nullptr);
    raise(sig);
    errno = savedErrno;
}

void onStop(int) {
    const int savedErrno = errno;
    restoreTerminalNow();
    struct sigaction ours {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    sigaction(SIGTSTP, &ours, nullptr);
    gContinued = 1;
    wake();
    errno = savedErrno;
}

void onNote(int sig) {
    const int savedErrno = errno;
    if (sig == SIGWINCH) gResized = 1;
    if (sig == SIGCONT) gContinued = 1;
    wake();
    errno = savedErrno;
}

[[noreturn]] void onUncaught() {
    restoreTerminalNow();
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

using InfoHandler = void (*)(int, siginfo_t*, void*);

void install(int sig, void (*handler)(int), int flags, InfoHandler withInfo = nullptr) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    // A signal ignored when we started stays ignored, as a shell or nohup
    // meant it to be.
    if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO) && sig != SIGWINCH &&
        sig != SIGCONT)
        return;
    struct sigaction action {};
    if (withInfo)
        action.sa_sigaction = withInfo;
    else
        action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags | (withInfo ? SA_SIGINFO : 0);
    if (sigaction(sig, &action, &gPrevious[sig]) == 0) gInstalled[sig] = true;
}

}  // namespace

void installSignalHandlers(int fd, const termios& saved, std::string_view leaveBytes) {
    // The handlers read this state, so the signals they handle wait until
    // it is whole again; one arriving meanwhile then finds the new state.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    gSaved = saved;
    gLeaveLength = std::min(leaveBytes.size(), sizeof gLeave);
    std::memcpy(gLeave, leaveBytes.data(), gLeaveLength);
    if (gWake[0] < 0 && ::pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
    gFd = fd;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (gActive) return;
    gActive = true;
    for (const int sig : kEndingSignals)
        if (sig != SIGXFSZ) install(sig, onEnding, SA_NODEFER);
    install(SIGXFSZ, nullptr, SA_NODEFER, onFileSizeSignal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < kSignalLimit; ++sig)
        install(sig, onEnding, SA_NODEFER);
    for (const int sig : kFaults) install(sig, onTerminate, SA_NODEFER);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGWINCH, onNote, SA_RESTART);
    install(SIGCONT, onNote, SA_RESTART);
    gPreviousTerminate = std::set_terminate(onUncaught);
}

void removeSignalHandlers() {
    gActive = false;
    for (int sig = 0; sig < kSignalLimit; ++sig)
        if (gInstalled[sig]) {
            sigaction(sig, &gPrevious[sig], nullptr);
            gInstalled[sig] = false;
        }
    if (gPreviousTerminate) std::set_terminate(gPreviousTerminate);
    gPreviousTerminate = nullptr;
    gFd = -1;
}

void restoreTerminalNow() {
    const int fd = gFd;
    if (fd < 0) return;
    writeAllNow(fd, gLeave, gLeaveLength);
    tcsetattr(fd, TCSANOW, &gSaved);
}

bool lastTextScreenGiven() {
    return gLastTextGiven != 0;
}

void publishLastTextScreen(std::string_view text) {
    const int next = 1 - gLastTextCurrent;
    // The terminal's own line discipline is back when this is written, so
    // its line feeds become new lines; a screen too large is cut at a line.
    std::size_t length = std::min(text.size(), sizeof gLastText[next]);
    if (length < text.size()) length = text.substr(0, length).rfind('\n') + 1;
    std::memcpy(gLastText[next], text.data(), length);
    gLastTextLength[next] = length;
    gLastTextCurrent = next;
}

bool takeResizedNote() {
    const bool r = gResized != 0;
    gResized = 0;
    return r;
}

bool takeContinuedNote() {
    const bool c = gContinued != 0;
    gContinued = 0;
    return c;
}

int signalWakeFd() {
    return gWake[0];
}

void drainSignalWake() {
    char buffer[64];
    while (gWake[0] >= 0 && ::read(gWake[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace host::terminal
