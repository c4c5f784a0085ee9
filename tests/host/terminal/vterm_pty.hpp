#pragma once

// A real terminal for the tests: libvterm reading the far side of a
// pseudo-terminal, answering the program's questions as a terminal would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/cp437.hpp"
#include "host/utf8.hpp"

extern char** environ;

namespace testing_support {

// What the program asks first.
inline const std::string kPrompt = "Number of stars (0 to end, 1760 = max):";

class VtermPty {
  public:
    // With a link rate, what the program writes is drained from the
    // pseudo-terminal at once into a queue without limit and reaches the
    // terminal at that many bytes a second, as through ssh; the terminal's
    // answers go back only once what came before them has arrived.
    // A delay adds that much each way, as a long round trip does.
    VtermPty(int columns, int rows, long linkBytesPerSecond = 0,
             std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : linkRate_(linkBytesPerSecond), delay_(delay) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        int slave = -1;
        char name[128];
        if (openpty(&master_, &slave, name, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
        slavePath_ = name;
        // The far side of the terminal stays open in the test, so the
        // program's modes can be read before and after it runs.
        slave_ = slave;
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &VtermPty::onOutput, this);
        screen_ = vterm_obtain_screen(vt_);
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.settermprop = &VtermPty::onProp;
            return c;
        }();
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        reader_ = std::thread([this] { readLoop(); });
        if (linkRate_ > 0 || delay_.count() > 0) link_ = std::thread([this] { linkLoop(); });
    }

    ~VtermPty() {
        stop_ = true;
        reader_.join();
        if (link_.joinable()) link_.join();
        vterm_free(vt_);
        ::close(slave_);
        ::close(master_);
    }

    const std::string& slavePath() const { return slavePath_; }

    // Starts a program with this terminal as its controlling terminal and
    // its standard input and output.
    pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool drop = false;
            for (const char* name :
                 {"TERM=", "COLORTERM=", "TMUX=", "TERM_PROGRAM=", "DISPLAY=", "WAYLAND_DISPLAY="})
                drop = drop || entry.rfind(name, 0) == 0;
            if (!drop) environment.push_back(entry);
        }
        environment.push_back("TERM=xterm-256color");
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const char* path = slavePath_.c_str();
        const pid_t pid = fork();
        if (pid == 0) {
            setsid();
            const int fd = ::open(path, O_RDWR);
            if (fd < 0) _exit(126);
            ioctl(fd, TIOCSCTTY, 0);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2) ::close(fd);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    // The exit status, or -1 when the program is still running after the time.
    static int waitForExit(pid_t pid, int milliseconds, int* signal = nullptr) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void resize(int columns, int rows) {
        std::lock_guard<std::mutex> lock(mutex_);
        vterm_set_size(vt_, rows, columns);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);  // the program's group gets SIGWINCH
    }

    // Waits until the screen satisfies the condition (looked at under the
    // terminal's lock).
    bool waitFor(const std::function<bool()>& condition, int milliseconds) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (condition()) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Waits until the terminal has taken in everything written to it so far.
    // A quiet spell proves nothing: bytes written to a pty can sit in the
    // kernel's buffers, invisible to the far side, for as long as a busy
    // machine takes to schedule their delivery. So a mark goes in behind
    // them (a window title nothing else sets) and the pty keeps the order:
    // once the terminal shows the mark, it has had everything before it.
    void settle() {
        const std::string mark = "settled-" + std::to_string(++marks_);
        const std::string bytes = "\x1b]2;" + mark + "\x07";
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const ssize_t n = ::write(slave_, rest.data(), rest.size());
            if (n <= 0) throw std::runtime_error("cannot write to the terminal");
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        if (!waitFor([&] { return title_ == mark; }, 60000))
            throw std::runtime_error("the terminal never took in what was written to it");
    }

    // These read the screen; call them inside waitFor's condition or after
    // settle().
    std::string row(int r) const {
        int columns = 0, rows = 0;
        vterm_get_size(vt_, &rows, &columns);
        std::string text;
        for (int c = 0; c < columns; ++c) {
            const VTermScreenCell cell = at(r, c);
            host::appendUtf8(text,
                             cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    bool shows(const std::string& text) const {
        int columns = 0, rows = 0;
        vterm_get_size(vt_, &rows, &columns);
        for (int r = 0; r < rows; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }
    VTermScreenCell at(int r, int c) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        return cell;
    }
    struct Rgb {
        int red, green, blue;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };
    Rgb rgb(VTermColor colour) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    }
    // Bytes and frames (synchronized updates begun) that reached the terminal.
    long delivered() const { return fed_; }
    long framesDelivered() const { return frames_; }
    // Every byte that reached the terminal (under the terminal's lock).
    const std::string& everything() const { return everything_; }
    // The most bytes from one frame's start to the next's.
    long largestFrame() const { return largestFrame_; }
    // The most bytes ever waiting in front of the link.
    long mostQueued() const { return mostQueued_; }
    // Nothing on its way in either direction.
    bool linkIdle() {
        std::lock_guard<std::mutex> lock(linkMutex_);
        return inLink_.empty() && answersBack_.empty();
    }
    // The terminal's n-th answer to a device-attributes request (from 1)
    // is lost on its way back.
    void loseAnswer(int n) { loseAnswer_ = n; }
    // From now on the terminal answers nothing at all.
    void loseEveryAnswer() { loseEvery_ = true; }
    long answersLost() const { return answersLost_; }
    // Bytes waiting to be read by whoever reads the terminal next: with the
    // program ended or stopped, what a shell would read as typed text.
    int waitingInput() const {
        // A line discipline counts only whole lines; an answer has no line end.
        termios modes{};
        tcgetattr(slave_, &modes);
        termios raw = modes;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        tcsetattr(slave_, TCSANOW, &raw);
        int n = 0;
        ioctl(slave_, FIONREAD, &n);
        tcsetattr(slave_, TCSANOW, &modes);
        return n;
    }
    bool altScreen() const { return altScreen_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }

    termios modes() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    std::mutex& lock() { return mutex_; }

  private:
    static void onOutput(const char* bytes, size_t length, void* user) {
        // The terminal's answers to the program's questions.
        auto* self = static_cast<VtermPty*>(user);
        std::string_view answer(bytes, length);
        if (self->loseEvery_) return;
        if (answer.size() >= 4 && answer.rfind("\x1b[?", 0) == 0 && answer.back() == 'c' &&
            ++self->deviceAnswers_ == self->loseAnswer_) {
            ++self->answersLost_;
            return;
        }
        if (self->delay_.count() > 0) {
            std::lock_guard<std::mutex> lock(self->linkMutex_);
            self->answersBack_.push_back(
                {std::chrono::steady_clock::now() + self->delay_, std::string(answer)});
            return;
        }
        self->writeBack(answer);
    }
    void writeBack(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    static int onProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtermPty*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
        if (prop == VTERM_PROP_TITLE && value->string) self->title_ = value->string;
        return 1;
    }
    // How many bytes at the end of `bytes` begin a UTF-8 character that the
    // next read completes.
    static std::size_t unfinishedCharacter(std::string_view bytes) {
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
        return 0;
    }
    // How many bytes at the end of `bytes` are an operating-system command
    // (a window title) that the next read ends, or an ESC that may begin one.
    static std::size_t unfinishedCommand(std::string_view bytes) {
        const std::size_t start = bytes.rfind("\x1b]");
        if (start != std::string_view::npos) {
            const std::string_view command = bytes.substr(start + 2);
            // BEL or ST ends it; CAN or SUB abandons it.
            const bool ended = command.find_first_of("\x07\x18\x1a") != std::string_view::npos ||
                               command.find("\x1b\\") != std::string_view::npos;
            if (!ended) return bytes.size() - start;
        }
        return !bytes.empty() && bytes.back() == '\x1b' ? 1 : 0;
    }
    void readLoop() {
        char buffer[65536];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (linkRate_ > 0 || delay_.count() > 0) {
                std::lock_guard<std::mutex> lock(linkMutex_);
                inLink_.append(buffer, static_cast<std::size_t>(n));
                arrivals_.push_back(
                    {std::chrono::steady_clock::now() + delay_, static_cast<long>(inLink_.size())});
                mostQueued_ = std::max<long>(mostQueued_, static_cast<long>(inLink_.size()));
            } else {
                feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            }
        }
    }
    void feed(std::string_view bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        // libvterm (0.1) can draw a character whose bytes arrive in two
        // writes into the wrong cell, and drops a window title whose bytes
        // do (settle()'s mark among them), which a busy machine's reads and
        // a slow link's pieces make happen now and then; a real terminal
        // puts them together. So it gets whole characters and whole titles
        // only.
        unfinished_ += bytes;
        const std::size_t keep =
            std::max(unfinishedCharacter(unfinished_), unfinishedCommand(unfinished_));
        vterm_input_write(vt_, unfinished_.data(), unfinished_.size() - keep);
        unfinished_.erase(0, unfinished_.size() - keep);
        // Frames counted across the pieces the bytes come in.
        static constexpr std::string_view kBegin = "\x1b[?2026h";
        const std::string seen = tail_ + std::string(bytes);
        for (std::size_t at = seen.find(kBegin); at != std::string::npos;
             at = seen.find(kBegin, at + 1)) {
            ++frames_;
            const long frameEnd = fed_ + static_cast<long>(at) - static_cast<long>(tail_.size());
            largestFrame_ = std::max(largestFrame_.load(), frameEnd - frameStart_);
            frameStart_ = frameEnd;
        }
        tail_ = seen.substr(seen.size() - std::min(seen.size(), kBegin.size() - 1));
        fed_ += static_cast<long>(bytes.size());
        everything_ += bytes;
    }
    void linkLoop() {
        const auto start = std::chrono::steady_clock::now();
        long sent = 0;
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            const double elapsed = std::chrono::duration<double>(now - start).count();
            std::string chunk;
            std::vector<std::string> back;
            {
                std::lock_guard<std::mutex> lock(linkMutex_);
                while (!answersBack_.empty() && answersBack_.front().due <= now) {
                    back.push_back(std::move(answersBack_.front().bytes));
                    answersBack_.pop_front();
                }
                // Bytes are on the link only once their delay has passed.
                long ready = 0;
                while (!arrivals_.empty() && arrivals_.front().due <= now) {
                    ready = arrivals_.front().end;
                    arrivals_.pop_front();
                }
                readyEnd_ = std::max(readyEnd_, ready);
                const long allowed =
                    linkRate_ > 0 ? static_cast<long>(elapsed * static_cast<double>(linkRate_))
                                  : sent + readyEnd_;
                // The link idles when nothing is queued; it never bursts to
                // make up for that.
                if (readyEnd_ == 0) {
                    sent = allowed;
                } else {
                    const auto n =
                        static_cast<std::size_t>(std::min<long>(allowed - sent, readyEnd_));
                    if (n > 0) {
                        chunk = inLink_.substr(0, n);
                        inLink_.erase(0, n);
                        sent += static_cast<long>(n);
                        readyEnd_ -= static_cast<long>(n);
                        for (Arrival& a : arrivals_) a.end -= static_cast<long>(n);
                    }
                }
            }
            if (!chunk.empty()) feed(chunk);
            for (const std::string& b : back) writeBack(b);
        }
    }

    struct Arrival {
        std::chrono::steady_clock::time_point due;
        long end;  // in inLink_, just past the bytes that came then
    };
    struct Answer {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool altScreen_ = false;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    std::string title_;
    int marks_ = 0;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::atomic<long> fed_{0};
    std::atomic<long> frames_{0};
    std::atomic<long> largestFrame_{0};
    long frameStart_ = 0;
    std::string tail_;
    std::string everything_;
    std::string unfinished_;  // the start of a UTF-8 character, for the next write
    const long linkRate_;
    const std::chrono::milliseconds delay_;
    std::mutex linkMutex_;
    std::string inLink_;
    std::deque<Arrival> arrivals_;
    long readyEnd_ = 0;  // how much of inLink_ has had its delay
    std::deque<Answer> answersBack_;
    std::atomic<long> mostQueued_{0};
    std::atomic<int> deviceAnswers_{0};
    std::atomic<int> loseAnswer_{0};
    std::atomic<bool> loseEvery_{false};
    std::atomic<long> answersLost_{0};
    std::thread reader_;
    std::thread link_;
};

}  // namespace testing_support
