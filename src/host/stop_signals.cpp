#include "host/stop_signals.hpp"

#include <csignal>
#include <cstdlib>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gHolding = 0;
volatile std::sig_atomic_t gArrived = 0;
bool gInstalled[3] = {};

void actNow(int number) {
    std::signal(number, SIG_DFL);
    std::raise(number);  // delivered when this handler returns
}

void onStopSignal(int number) {
    if (gHolding && gArrived == 0) {
        gArrived = number;
        return;
    }
    actNow(number);
}

}  // namespace

void installStopSignals() {
    for (int i = 0; i < 3; ++i) {
        struct sigaction previous {};
        if (sigaction(kStopSignals[i], nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) continue;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        gInstalled[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

void removeStopSignals() {
    gHolding = 0;
    for (int i = 0; i < 3; ++i)
        if (gInstalled[i]) {
            std::signal(kStopSignals[i], SIG_DFL);
            gInstalled[i] = false;
        }
}

void holdStopSignalsForFrames() {
    gHolding = 1;
}

void throwIfStopSignalArrived() {
    if (const int number = gArrived; number != 0) {
        gArrived = 0;
        throw StopSignal{number};
    }
}

void endWithSignal(int number) {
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
