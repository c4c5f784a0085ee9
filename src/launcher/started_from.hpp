#pragma once
// What the program was started from: a terminal or a desktop, its standard streams redirected.

namespace launcher {

struct StartedFrom {
    // The session has a controlling terminal (a shell, not a desktop's menu).
    bool terminal = false;
    // Standard input carries data for the program (a pipe, a file, a
    // socket), as opposed to a terminal or a device such as /dev/null, which
    // is what a program started from a desktop gets and which should leave
    // the keyboard in charge.
    bool stdinIsData = false;
    // Standard output is the terminal the program was started from (not a
    // file, a pipe, or some other terminal).
    bool stdoutIsThatTerminal = false;

    static StartedFrom current();
};

}  // namespace launcher
