#pragma once
// The signals that end the process, caught to remove the temporary files on the way out.

#include <csignal>

namespace host {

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
// recorded frame; from then on the first one is held for the launcher, and a
// second one acts at once (a program stuck between frames still ends). The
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

// The stop signal held and not yet acted on, or 0; taking it clears it.
int takeArrivedStopSignal();

// Whether this SIGXFSZ is the kernel's answer to a write past the file-size
// limit (as opposed to one sent by kill).
bool isFileSizeLimit(int number, const siginfo_t* info);

// Ends the process as the signal does by default.
[[noreturn]] void endWithSignal(int number);

}  // namespace host
