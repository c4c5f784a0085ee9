#pragma once
// A file the run leaves behind, written under a temporary name and renamed once whole.

#include <string>

#include "host/result.hpp"

namespace host {

// A file the run leaves behind (a screenshot, a recording), written under a
// temporary name in the same folder and given its name only once complete:
// a failure (a full disk, a signal) never leaves half a file, and an earlier
// file of that name stays until the new one replaces it; a signal that ends
// the process removes the temporary file on the way out, and one an earlier
// run left (killed outright) is removed by the next. The temporary file
// is created 0666 less the umask, as any new file. A name that is a device
// or a pipe (/dev/null, /dev/stdout) is written in place, since there is
// nothing to replace.
class OutputFile {
  public:
    static Result<OutputFile> open(const std::string& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();  // removes the temporary file unless committed

    // The descriptor to write to. Whoever takes it (a FILE, a library) closes
    // it; the file counts only if that close succeeded.
    int takeDescriptor();

    // Gives the completed file its name.
    Result<void> commit();

    const std::string& path() const { return path_; }

  private:
    OutputFile(std::string path, std::string target, std::string temporary, int fd, int slot = -1)
        : path_(std::move(path)),
          target_(std::move(target)),
          temporary_(std::move(temporary)),
          fd_(fd),
          slot_(slot) {}

    std::string path_;       // as the user wrote it, for messages
    std::string target_;     // what a symbolic link names
    std::string temporary_;  // empty when written in place or committed
    int fd_ = -1;
    int slot_ = -1;  // where the signal handlers know the temporary file
};

// "cannot write PATH: REASON", the one form of these messages.
Error writeFailure(const std::string& path, const std::string& reason);

}  // namespace host
