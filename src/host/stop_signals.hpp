#pragma once
// The signals that end the process, caught to remove the temporary files on the way out.

#include <csignal>

namespace host {

// The signals whose default action ends the process, asked to end first
// (SIGINT, SIGTERM, SIGHUP), then the others, SIGQUIT and SIGXCPU (which
// then still dump core) included; the real-time ones come on top. The
// faults are not among them: after one, nothing the process holds is
// trusted. Every handler of the program goes by this one list.
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,   SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGPROF,   SIGVTALRM, SIGXCPU,
                                         SIGPWR,  SIGIO,   SIGSTKFLT, SIGXFSZ};
// One past the highest signal number, SIGRTMAX included.
inline constexpr int kSignalLimit = 65;

// Thrown out of a frame when SIGINT, SIGTERM or SIGHUP asked a recording run
// to end: the launcher finishes the recording and then ends the process as
// the signal would have.
struct StopSignal {
    int number;
};

// Installs the handlers for every signal whose default ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time ones and
// the rest, the faults apart): each removes the run's temporary files before the
// signal ends it. SIGINT, SIGTERM and SIGHUP act at once until the first
// recorded frame (or from the start on a screen that holds them); from then
// on the first one is held for the launcher, and any later one acts at once
// (a program stuck on its way out still ends). The
// file-size limit's SIGXFSZ is not an ending: the write it stops fails with
// EFBIG and is reported like any failed write. Signals ignored when the
// program started stay ignored. Installed before the hosts, so that a host's
// own handlers (the terminal's) hand the signal on to these.
void installStopSignals();
void removeStopSignals();

// From now on a stop signal waits for the next frame.
void holdStopSignalsForFrames();

// Throws StopSignal when one has arrived.
void throwIfStopSignalArrived();

// For a screen's own handler: holds this signal for the launcher when it is
// a stop signal and the first one while they are held, and wakes the waits.
// False when it is to act at once. Safe in a signal handler.
bool holdStopSignal(int number);

// Readable from the moment a stop signal is held, so that a wait (a read of
// standard input, a write to a full pipe) wakes for it; or -1.
int stopSignalWakeFd();

// The stop signal held and not yet acted on, or 0; taking it clears it.
int takeArrivedStopSignal();

// Whether this SIGXFSZ is the kernel's answer to a write past the file-size
// limit (as opposed to one sent by kill).
bool isFileSizeLimit(int number, const siginfo_t* info);

// Ends the process as the signal does by default.
[[noreturn]] void endWithSignal(int number);

}  // namespace host
