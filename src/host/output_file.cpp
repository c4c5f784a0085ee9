#include "host/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host {
namespace {

std::string reason() {
    return std::strerror(errno);
}

// Where the file really goes: through a symbolic link to what it names, so
// the link stays a link.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return path;  // a dangling link
    return buffer;
}

}  // namespace

Error writeFailure(const std::string& path, const std::string& why) {
    return failure("cannot write " + path + ": " + why);
}

Result<OutputFile> OutputFile::open(const std::string& path) {
    const std::string target = resolved(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return writeFailure(path, std::strerror(EISDIR));
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return writeFailure(path, reason());
        return OutputFile(path, target, "", fd);
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A name of our own beside the target; O_EXCL makes sure it is new.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(attempt) + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return OutputFile(path, target, temporary, fd);
        if (errno != EEXIST) return writeFailure(path, reason());
    }
    return writeFailure(path, "no free temporary name beside it");
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

int OutputFile::takeDescriptor() {
    return std::exchange(fd_, -1);
}

Result<void> OutputFile::commit() {
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) return writeFailure(path_, reason());
    if (temporary_.empty()) return {};
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return writeFailure(path_, reason());
    temporary_.clear();
    return {};
}

}  // namespace host
