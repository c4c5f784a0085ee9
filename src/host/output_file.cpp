#include "host/output_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/message_text.hpp"
#include "host/temporary_files.hpp"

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

// The process that wrote a temporary file of ours named `entry` for `name`
// (".NAME.PID-N.tmp"), or 0 when the entry is not one.
pid_t writerOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || entry.rfind(prefix, 0) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string middle =
        entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return 0;
    if (middle.find_first_not_of("0123456789-") != std::string::npos ||
        middle.find('-', dash + 1) != std::string::npos || dash > 9)
        return 0;
    return static_cast<pid_t>(std::strtol(middle.substr(0, dash).c_str(), nullptr, 10));
}

// Removes what an earlier run that could not clean up (killed outright, a
// power cut) left beside the target: only regular files of this user named
// as ours for this target, whose process no longer exists.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = writerOf(entry->d_name, name);
        if (writer <= 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to know
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

Error writeFailure(const std::string& path, const std::string& why) {
    return failure("cannot write " + shownInMessage(path) + ": " + why);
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
    removeStaleTemporaries(folder, name);
    // A name of our own beside the target; O_EXCL makes sure it is new.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(attempt) + ".tmp";
        // Noted before it exists, so that no moment is left in which a
        // signal could end the process with the file unknown to its handler.
        const int slot = rememberTemporary(temporary);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return OutputFile(path, target, temporary, fd, slot);
        const int error = errno;
        forgetTemporary(slot);
        if (error != EEXIST) return writeFailure(path, std::strerror(error));
    }
    return writeFailure(path, "no free temporary name beside it");
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      slot_(std::exchange(other.slot_, -1)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    forgetTemporary(slot_);
}

int OutputFile::takeDescriptor() {
    return std::exchange(fd_, -1);
}

Result<void> OutputFile::commit() {
    if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) return writeFailure(path_, reason());
    if (temporary_.empty()) return {};
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return writeFailure(path_, reason());
    temporary_.clear();
    // Only now: a handler that removes the name meanwhile finds nothing there.
    forgetTemporary(std::exchange(slot_, -1));
    return {};
}

}  // namespace host
