#pragma once
// The launcher's standard streams: whole writes, byte-wise reads, failures as exceptions.

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// Standard output or input failed under the program. That is not the
// program's to report: the run ends, and the launcher says what happened.
struct StreamFailure {
    std::string message;
};

// The reader of standard output went away (a closed pipe): the run ends as
// the signal for it ends any program.
struct ReaderGone {};

// All of `bytes` to standard output, or a StreamFailure or ReaderGone.
void writeStandardOutput(std::string_view bytes);

// The one place that tells the user what went wrong: each line of the
// message on standard error, after the program's name.
void printError(std::string_view message);

// Standard input read in blocks but handed out byte by byte.
class StdinReader {
  public:
    // The next byte; none at the end of the input.
    std::optional<unsigned char> next();

  private:
    char buffer_[4096];
    long size_ = 0;
    long position_ = 0;
    bool ended_ = false;
};

}  // namespace launcher
