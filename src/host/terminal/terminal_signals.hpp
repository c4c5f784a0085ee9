#pragma once
// The signal handlers that give the terminal back whatever ends or stops the process.

#include <termios.h>

#include <string_view>

namespace host::terminal {

// The process-wide part of owning the terminal: whatever ends or stops the
// process gives the terminal back first. A stop signal held for the launcher
// (host::holdStopSignal) only wakes the host, which ends the run the usual
// way; every other signal whose default is to end the process (the
// real-time ones included, a second stop signal too) restores it from the handler
// (only async-signal-safe calls) and then takes its default action, the
// faults as well; an uncaught exception does the same on its way to abort; SIGTSTP restores it and
// stops; SIGCONT and SIGWINCH only leave a note for the host, which takes the terminal again and
// redraws.
void installSignalHandlers(int fd, const termios& saved, std::string_view leaveBytes);
void removeSignalHandlers();

// Gives the terminal back now, as the handlers do. Safe in a signal handler.
void restoreTerminalNow();

// The text a signal that asks the program to end leaves on the normal
// screen after giving the terminal back (the lines of the last text screen),
// as the launcher does after a normal end.
void publishLastTextScreen(std::string_view text);

// Whether a signal's handler has already written the last text screen to
// the terminal it gave back.
bool lastTextScreenGiven();

// Notes left by the handlers, cleared by reading them.
bool takeResizedNote();
bool takeContinuedNote();

// Readable whenever a note has been left, so a poll wakes up for it.
int signalWakeFd();
void drainSignalWake();

}  // namespace host::terminal
