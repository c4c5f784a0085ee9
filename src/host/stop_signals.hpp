#pragma once
// SIGINT, SIGTERM and SIGHUP held until the launcher can end the run, then ending as they would.

namespace host {

// Thrown out of a frame when SIGINT, SIGTERM or SIGHUP asked a recording run
// to end: the launcher finishes the recording and then ends the process as
// the signal would have.
struct StopSignal {
    int number;
};

// Installs the handlers for SIGINT, SIGTERM and SIGHUP. Until the first
// recorded frame they act at once, as the default would; from then on the
// first one is held for the next frame, and a second one acts at once (a
// program stuck between frames still ends). Signals ignored when the program
// started stay ignored. Installed before the hosts, so that a host's own
// handlers (the terminal's) hand the signal on to these.
void installStopSignals();
void removeStopSignals();

// From now on a stop signal waits for the next frame.
void holdStopSignalsForFrames();

// Throws StopSignal when one has arrived.
void throwIfStopSignalArrived();

// Ends the process as the signal does by default.
[[noreturn]] void endWithSignal(int number);

}  // namespace host
