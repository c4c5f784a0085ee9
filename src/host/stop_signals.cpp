#include "host/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "host/temporary_files.hpp"

namespace host {
namespace {


volatile std::sig_atomic_t gHolding = 0;
volatile std::sig_atomic_t gArrived = 0;
// Only the first stop signal is held: one after it means the way out is
// taking too long for whoever sent it.
volatile std::sig_atomic_t gHeldOne = 0;
int gWake[2] = {-1, -1};
bool gInstalled[kSignalLimit] = {};

bool isStopSignal(int number) {
    return number == SIGINT || number == SIGTERM || number == SIGHUP;
}

void actNow(int number) {
    removeTemporariesNow();
    std::signal(number, SIG_DFL);
    std::raise(number);  // delivered when this handler returns
}

void onEnding(int number, siginfo_t* info, void*) {
    if (isFileSizeLimit(number, info)) return;  // the write fails with EFBIG
    if (holdStopSignal(number)) return;
    actNow(number);
}

void install(int number) {
    if (number <= 0 || number >= kSignalLimit) return;
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) return;
    struct sigaction action {};
    action.sa_sigaction = onEnding;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    gInstalled[number] = sigaction(number, &action, nullptr) == 0;
}

}  // namespace

void installStopSignals() {
    if (gWake[0] < 0 && ::pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
    for (const int number : kEndingSignals) install(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) install(number);
}

void removeStopSignals() {
    gHolding = 0;
    gHeldOne = 0;
    for (int number = 0; number < kSignalLimit; ++number)
        if (gInstalled[number]) {
            std::signal(number, SIG_DFL);
            gInstalled[number] = false;
        }
}

void holdStopSignalsForFrames() {
    gHolding = 1;
}

void throwIfStopSignalArrived() {
    if (const int number = takeArrivedStopSignal(); number != 0) throw StopSignal{number};
}

bool holdStopSignal(int number) {
    if (!isStopSignal(number) || !gHolding || gHeldOne) return false;
    gHeldOne = 1;
    gArrived = number;
    if (gWake[1] >= 0) {
        // Left unread: every wait from now on returns at once.
        const ssize_t ignored = ::write(gWake[1], "x", 1);
        (void)ignored;
    }
    return true;
}

int stopSignalWakeFd() {
    return gWake[0];
}

int takeArrivedStopSignal() {
    // Cleared only when set: a handler never overwrites a signal already
    // held (a later one acts at once), so none is lost in between.
    const int number = gArrived;
    if (number != 0) gArrived = 0;
    return number;
}

bool isFileSizeLimit(int number, const siginfo_t* info) {
    // The kernel sends it as if the process had sent it to itself with kill.
    return number == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == ::getpid();
}

void endWithSignal(int number) {
    removeTemporariesNow();
    removeStopSignals();
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(number);
    std::_Exit(128 + number);  // a signal that could not end us (should not happen)
}

}  // namespace host
