// The program on a bare pseudo-terminal in hostile circumstances: a size no
// screen has, and every signal that ends a process arriving during a
// recording or after its last frame.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The program on a pseudo-terminal of any size, read here without a screen
// behind it: the bytes are kept, and the device-attribute questions answered
// while `answering` says so, as a terminal would.
class BarePty {
  public:
    BarePty(int columns, int rows, const std::vector<std::string>& args) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty");
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            const int err = ::open("/dev/null", O_WRONLY);
            dup2(err, 2);
            // SIGQUIT and SIGXCPU dump core by default; no core files here.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("TMUX");
            unsetenv("STY");
            setenv("TERM", "xterm-256color", 1);
            std::vector<char*> argv{const_cast<char*>(STARFIELD_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(STARFIELD_BINARY, argv.data());
            _exit(127);
        }
    }
    ~BarePty() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }

    // Reads and answers until the condition holds or the program has ended.
    bool pumpUntil(const std::function<bool()>& condition, int milliseconds = 30000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition()) {
            if (exited_ || std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, 20);
            readSome();
            reap();
        }
        return true;
    }
    // Until the program has ended; its wait status.
    int finish(int milliseconds = 30000) {
        pumpUntil([this] { return exited_; }, milliseconds);
        return status_;
    }
    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot type");
    }
    bool terminalGivenBack() const {
        termios now{};
        return tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) && (now.c_lflag & ECHO);
    }
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++n;
        return n;
    }

    pid_t pid() const { return pid_; }
    bool exited() const { return exited_; }
    const rusage& usage() const { return usage_; }

    std::string out;
    bool answering = true;
    // Called with each read's bytes before its questions are answered.
    std::function<void(const std::string&)> onRead;

  private:
    void readSome() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            const std::string chunk(buffer, static_cast<std::size_t>(n));
            out += chunk;
            if (onRead) onRead(chunk);
            for (std::size_t at = out.find("\x1b[c", scanned_); at != std::string::npos;
                 at = out.find("\x1b[c", at + 1))
                if (answering) type("\x1b[?62;22c");
            scanned_ = out.size() >= 2 ? out.size() - 2 : 0;
        }
    }
    void reap() {
        if (exited_) return;
        if (wait4(pid_, &status_, WNOHANG, &usage_) == pid_) exited_ = true;
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    rusage usage_{};
    std::size_t scanned_ = 0;
};

std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                found.push_back(name);
        }
        closedir(dir);
    }
    return found;
}

bool isFinishedGif(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 6 && bytes.rfind("GIF89a", 0) == 0 && bytes.back() == ';';
}

// Whether the process sleeps in a ppoll of a fifth of a second or more: in
// an unpaced run, the terminal's wait for the last answer before it is given
// back (a look for keys or answers waits a tenth at most, a frame none).
bool inLongWait(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, count, timeout;
    if (!(syscall >> number >> fds >> count >> timeout) || number != SYS_ppoll) return false;
    const auto at = static_cast<off_t>(std::stoull(timeout, nullptr, 16));
    if (at == 0) return false;
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    timespec limit{};
    const bool read = mem >= 0 && ::pread(mem, &limit, sizeof limit, at) == sizeof limit;
    if (mem >= 0) ::close(mem);
    return read && (limit.tv_sec > 0 || limit.tv_nsec >= 200'000'000);
}

class Folder {
  public:
    Folder() {
        char name[] = "/tmp/starfield-hostile-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

TEST(HostileTerminal, ASizePastTheBoundIsANoticeWithinTheBoundsMemory) {
    for (const int size : {65535, 10000}) {
        SCOPED_TRACE(size);
        BarePty t(size, size, {"--display=terminal"});
        ASSERT_TRUE(t.pumpUntil([&] {
            return t.out.find("Please shrink the terminal") != std::string::npos;
        })) << "no notice; the program "
            << (t.exited() ? "ended" : "runs");
        t.type("0\r");
        const int status = t.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(t.terminalGivenBack());
        // A million cells take some tens of megabytes; the unbounded grid
        // of 10000x10000 took 1.4 GB.
        EXPECT_LT(t.usage().ru_maxrss, 400L * 1024) << "kB at most";
    }
}

TEST(HostileTerminal, EveryEndingSignalDuringARecordingLeavesNoTemporaryFile) {
    std::vector<int> endings{SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,
                             SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGIO};
    for (const int rt : {SIGRTMIN, SIGRTMIN + 3, SIGRTMAX}) endings.push_back(rt);
    for (const int sig : endings) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(sig));
        Folder folder;
        const std::string gif = folder.path + "/r.gif";
        BarePty t(80, 25, {"--display=terminal", "--keys=1760\\r", "--record=" + gif});
        // Well into the animation: frames have gone out and the recording's
        // temporary file is there.
        ASSERT_TRUE(t.pumpUntil([&] {
            return t.count("\x1b[c") > 10 && !temporariesIn(folder.path).empty();
        })) << (t.exited() ? "ended with wait status " + std::to_string(t.finish()) : "still runs")
            << " after " << t.out.size() << " bytes";
        kill(t.pid(), sig);
        const int status = t.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(temporariesIn(folder.path), std::vector<std::string>{});
        EXPECT_TRUE(t.terminalGivenBack());
        // Asked to stop, the run finishes its recording first.
        if (sig == SIGTERM || sig == SIGINT || sig == SIGHUP) {
            EXPECT_TRUE(isFinishedGif(gif));
        }
    }
}

TEST(HostileTerminal, AStopSignalAfterTheLastRecordedFrameStillEndsWithIt) {
    Folder folder;
    const std::string gif = folder.path + "/r.gif";
    // The first frame's question is never answered, so once its five frames
    // are over the program waits for the answer before it gives the
    // terminal back.
    BarePty t(
        80, 25,
        {"--display=terminal", "--keys=1760\\r", "--frames=5", "--fps=max", "--record=" + gif});
    bool framesStarted = false;
    t.onRead = [&](const std::string& chunk) {
        // The first frame's Braille cells (U+2800..U+28FF): its question,
        // at the end of the same write, goes unanswered.
        for (std::size_t at = chunk.find('\xe2'); at != std::string::npos && !framesStarted;
             at = chunk.find('\xe2', at + 1))
            if (at + 1 < chunk.size() && (static_cast<unsigned char>(chunk[at + 1]) & 0xFC) == 0xA0)
                framesStarted = true, t.answering = false;
    };
    ASSERT_TRUE(t.pumpUntil([&] { return framesStarted && inLongWait(t.pid()); }));
    kill(t.pid(), SIGTERM);
    const int status = t.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(isFinishedGif(gif));
    EXPECT_EQ(temporariesIn(folder.path), std::vector<std::string>{});
    EXPECT_TRUE(t.terminalGivenBack());
}

}  // namespace
