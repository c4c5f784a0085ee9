/*
 * Inspects the process's session and standard streams to tell how it was started.
 */
#include "launcher/started_from.hpp"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "host/session.hpp"

namespace launcher {
namespace {

bool stdinIsRedirectedData() {
    struct stat st {};
    // A closed standard input counts as carrying no data.
    if (::fstat(STDIN_FILENO, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool stdoutIsControllingTerminal() {
    if (!::isatty(STDOUT_FILENO)) return false;
    // A terminal that is not this session's own gives -1 or another session's id.
    const pid_t session = ::tcgetsid(STDOUT_FILENO);
    return session != -1 && session == ::getsid(0);
}

}  // namespace

StartedFrom StartedFrom::current() {
    return {host::controllingTerminalExists(), stdinIsRedirectedData(),
            stdoutIsControllingTerminal()};
}

}  // namespace launcher
