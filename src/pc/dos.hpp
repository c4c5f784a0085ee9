#pragma once
// The emulated PC's DOS: standard streams (console or redirected), the environment.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What the operating system tells the run-time and does for it.
struct Dos {
    // Whether standard input is the keyboard and standard output the display.
    bool stdinIsConsole = true;
    bool stdoutIsConsole = true;

    // The next byte of standard input, or nothing at its end.
    std::function<std::optional<unsigned char>()> readStdin = [] {
        return std::optional<unsigned char>{};
    };
    // Bytes written to standard output when it is not the display. Collected
    // here unless a sink takes them as they come.
    std::string stdoutBytes;
    std::function<void(std::string_view)> stdoutSink;

    std::vector<std::string> environment;  // NAME=value entries
    std::optional<int> exitStatus;

    void writeStdout(std::string_view bytes) {
        if (stdoutSink)
            stdoutSink(bytes);
        else
            stdoutBytes.append(bytes);
    }
};

}  // namespace pc
