#include "host/terminal/terminal_host.hpp"

#include <poll.h>

#include <csignal>

#include "host/final_screen.hpp"
#include "host/session.hpp"
#include "host/stop_signals.hpp"
#include "host/terminal/input_reader.hpp"
#include "host/terminal/kitty_image.hpp"
#include "host/terminal/link_pacer.hpp"
#include "host/terminal/terminal_signals.hpp"
#include "pc/pc.hpp"

namespace host::terminal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";

// After every frame the terminal is asked for its device attributes. The
// answer comes back once the terminal itself has read the frame, however
// many buffers (ssh, sockets, a multiplexer) lie between, so waiting for it
// keeps one frame in flight on any link; the link pacer says how long an
// answer may take and finds out when one was lost.

// Before the terminal is given back, the answers still in the link are
// waited for (they would land in the shell as typed text); a terminal that
// stops answering is asked again this many times.
constexpr int kLastStatusRequests = 3;

bool isLinuxConsole(Dialect d) {
    return d == Dialect::linuxConsole;
}

// Alt as an ESC prefix (xterm's two settings for it), saved first and put
// back at the end. The Linux console sends ESC prefixes anyway and would
// take the save and restore for other commands.
std::string basicEnterBytes(Dialect d) {
    const std::string screen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
    if (isLinuxConsole(d)) return screen;
    return "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h" + screen;
}

// What the terminal was given at the start that the way back must undo.
struct Taken {
    bool kittyImage = false;
    bool kittyKeyboard = false;
};

std::string basicLeaveBytes(Dialect d, Taken taken) {
    // CAN first: it ends any sequence a signal may have cut in half.
    std::string s = "\x18";
    s += kSyncEnd;
    s += "\x1b[0m";
    if (taken.kittyImage) appendKittyDelete(s);
    if (taken.kittyKeyboard) s += "\x1b[<u";
    s += isLinuxConsole(d) ? "\x1b[?0c" : "\x1b[0 q";
    s += "\x1b[?25h\x1b[?1049l";
    if (!isLinuxConsole(d)) s += "\x1b[?1039r\x1b[?1036r";
    return s;
}

std::string cursorShapeBytes(pc::CursorShape shape, Dialect d) {
    // The Linux console has the lower half itself; elsewhere a block stands
    // for it. Both blink, as the adapter's cursor did.
    if (isLinuxConsole(d)) return shape == pc::CursorShape::underline ? "\x1b[?2c" : "\x1b[?4c";
    return shape == pc::CursorShape::underline ? "\x1b[3 q" : "\x1b[1 q";
}

void appendPosition(std::string& out, int row, int column) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

TerminalHost::TerminalHost(std::unique_ptr<TerminalDevice> device, ProbeResult probed)
    : device_(std::move(device)),
      capabilities_(probed.capabilities),
      decoder_(std::move(probed.decoder)),
      output_(device_->fd()),
      pacer_(probed.capabilities.statusReports ? LinkPacer::StatusReports::answered
                                               : LinkPacer::StatusReports::notAnswered),
      earlyKeys_(std::move(probed.earlyKeys)) {
    // The start's questions are the first measure of the link; unanswered,
    // their answer may still come, and is then waited for like any other.
    pacer_.asked(0, probed.askedBytes, probed.askedAt);
    if (probed.answeredAt) pacer_.answered(*probed.answeredAt);
    // The terminal is already ours (the questions were asked on it); now
    // that its answers are in, the keyboard protocol and the way back follow.
    if (!device_->taken())
        device_->take(enterBytes(), leaveBytes());
    else
        device_->extend(capabilities_.kittyKeyboard ? "\x1b[>1u" : "", leaveBytes());
}

TerminalHost::~TerminalHost() {
    if (!released_) device_->giveBack();
}

std::string TerminalHost::enterBytes() const {
    std::string s = basicEnterBytes(decoder_.dialect());
    if (capabilities_.kittyKeyboard) s += "\x1b[>1u";
    return s;
}

std::string TerminalHost::leaveBytes() const {
    return basicLeaveBytes(decoder_.dialect(), {capabilities_.method == PictureMethod::kitty,
                                                capabilities_.kittyKeyboard});
}

void TerminalHost::takeInput(std::vector<TerminalInput>& items) {
    for (;;) {
        const ReadOutcome outcome = readAndDecode(device_->fd(), decoder_, items);
        if (outcome == ReadOutcome::decoded) {
            lastInput_ = Clock::now();
            continue;
        }
        if (outcome == ReadOutcome::interrupted) continue;
        if (outcome == ReadOutcome::gone) hungUp_ = true;
        break;
    }
    if ((decoder_.holding() || decoder_.awaitingRest()) &&
        Clock::now() - lastInput_ >= pacer_.escapeWait())
        decoder_.flush(items);
}

void TerminalHost::noteReply(std::string_view reply) {
    const auto now = Clock::now();
    if (isStatusReport(reply)) {
        capabilities_.statusReports = true;
        pacer_.statusReportsAnswered();
        pacer_.fenceAnswered(now);
    } else if (isAnswerToRequest(reply)) {
        // A late answer to the start's question: the terminal does answer,
        // so the frames are paced by answers from now on.
        capabilities_.answersRequests = true;
        pacer_.answered(now);
    }
}

void TerminalHost::askStatus() {
    output_.append(kStatusRequest);
    pacer_.fenceAsked(output_.queuedEnd(), Clock::now());
    if (!output_.writeSome()) hungUp_ = true;
}

void TerminalHost::checkLink() {
    if (!capabilities_.answersRequests || givenBack()) return;
    if (pacer_.overdue(Clock::now())) askStatus();
}

void TerminalHost::readInput(pc::Pc& pc) {
    std::vector<TerminalInput> items;
    takeInput(items);
    for (const TerminalInput& item : items) {
        switch (item.kind) {
            case TerminalInput::Kind::key:
                pc.keyboard.press(item.key);
                break;
            case TerminalInput::Kind::suspend:
                suspendRequested_ = true;
                break;
            case TerminalInput::Kind::reply:
                noteReply(item.reply);
                break;
        }
    }
    checkLink();
}

void TerminalHost::discardOutput() {
    output_.discard();
    pacer_.unsent(output_.written());
}

bool TerminalHost::givenBack() {
    // A signal's handler gave the terminal back and repeated the last text
    // screen: from then on nothing more may reach the terminal.
    if (!released_ && lastTextScreenGiven()) {
        released_ = true;
        output_.discard();
        device_->givenBackElsewhere();
    }
    return released_;
}

void TerminalHost::handleNotes() {
    drainSignalWake();
    if (takeContinuedNote()) retakePending_ = true;
    takeResizedNote();  // the size is read afresh for every frame
    if (givenBack()) return;
    if (retakePending_ && device_->inForeground()) {
        retakePending_ = false;
        // Answers that came while we were stopped went to the shell; the
        // pacer finds them lost and asks again.
        discardOutput();
        device_->take(enterBytes(), leaveBytes());
        shown_.valid = false;
    }
}

bool TerminalHost::readyForFrame() const {
    if (!output_.empty()) return false;
    return !capabilities_.answersRequests || pacer_.settled();
}

void TerminalHost::waitForFrame(pc::Pc& pc, const FrameDue& due) {
    const std::optional<Clock::time_point> deadline = due.deadline;
    for (;;) {
        if (!givenBack() && !output_.empty() && !output_.writeSome()) hungUp_ = true;
        pump(pc);
        if (behind_ && readyForFrame()) present(pc);
        if (hungUp_ || released_ || !deadline) return;
        const auto left = *deadline - Clock::now();
        if (left <= Clock::duration::zero()) return;
        waitForTerminal(left, !output_.empty());
    }
}

void TerminalHost::drainAnswers(std::vector<pc::KeyPress>* keys) {
    int statusRequests = 0;
    std::vector<TerminalInput> items;
    while (!pacer_.settled() && !hungUp_ && !givenBack()) {
        // A note left meanwhile (a stop signal held) waits for after this;
        // its wake must not keep the wait below from waiting.
        drainSignalWake();
        const auto now = Clock::now();
        if (pacer_.overdue(now)) {
            if (!capabilities_.statusReports || ++statusRequests > kLastStatusRequests) break;
            askStatus();
        }
        if (pacer_.settled()) break;
        const std::optional<Clock::time_point> at = pacer_.overdueAt();
        waitForTerminal(at ? std::max(*at - now, Clock::duration::zero()) : Clock::duration(-1),
                        !output_.empty());
        if (!output_.empty() && !output_.writeSome()) hungUp_ = true;
        items.clear();
        takeInput(items);
        for (const TerminalInput& item : items) {
            if (item.kind == TerminalInput::Kind::reply) noteReply(item.reply);
            if (item.kind == TerminalInput::Kind::key && keys) keys->push_back(item.key);
        }
    }
}

void TerminalHost::suspend() {
    // Ctrl+Z reaches us as a key, since the terminal's signal keys are off;
    // it still suspends, as the shell's user expects. The SIGTSTP handler
    // gives the terminal back and stops; SIGCONT brings us back here. The
    // answers on their way come in first, or the shell would read them;
    // keys typed meanwhile wait for the return.
    discardOutput();
    drainAnswers(&earlyKeys_);
    ::raise(SIGTSTP);
}

void TerminalHost::pump(pc::Pc& pc) {
    for (const pc::KeyPress& key : earlyKeys_) pc.keyboard.press(key);
    earlyKeys_.clear();
    handleNotes();
    publishTextScreen(pc);
    readInput(pc);
    if (suspendRequested_) {
        suspendRequested_ = false;
        if (!released_) suspend();
        handleNotes();
    }
}

namespace {

// The text the last mode change left behind.
std::string leftTextScreen(const pc::Vga& vga) {
    pc::Vga left;
    left.columns = vga.leftColumns;
    left.rows = static_cast<int>(vga.leftText.size()) / left.columns;
    left.text = vga.leftText;
    return finalScreenText(left);
}

}  // namespace

void TerminalHost::publishTextScreen(const pc::Pc& pc) {
    // What a signal's handler repeats: the text as the program last left
    // it, whether or not the terminal had been shown it yet (keys typed in
    // one burst are echoed and the mode changed between two frames).
    if (!pc.dos.stdoutIsConsole) return;
    std::string text;
    if (pc.vga.isTextMode()) {
        text = finalScreenText(pc.vga);
    } else if (pc.vga.textScreensLeft != textScreensSeen_ && pc.vga.leftColumns > 0) {
        textScreensSeen_ = pc.vga.textScreensLeft;
        text = leftTextScreen(pc.vga);
    } else {
        return;
    }
    if (text != lastTextPublished_) {
        publishLastTextScreen(text);
        lastTextPublished_ = std::move(text);
    }
}

void TerminalHost::present(pc::Pc& pc) {
    handleNotes();
    publishTextScreen(pc);
    if (retakePending_ || released_) return;
    if (!output_.empty() && !output_.writeSome()) hungUp_ = true;
    behind_ = !readyForFrame();
    if (behind_) return;  // still busy: this picture waits, or a newer one wins
    const TerminalSize size = device_->size();
    if (size.columns != size_.columns || size.rows != size_.rows ||
        size.cellAspect != size_.cellAspect) {
        size_ = size;
        shown_.valid = false;
    }
    const pc::Vga& vga = pc.vga;
    CellScreen screen =
        layout_.compose(vga, size_.columns, size_.rows, capabilities_.method, size_.cellAspect);

    const ColourDepth depth = capabilities_.plainText && vga.isTextMode()
                                  ? ColourDepth::terminalDefault
                                  : capabilities_.depth;
    if (depth != shownDepth_) shown_.valid = false;
    shownDepth_ = depth;

    std::string bytes;
    const bool full = !shown_.valid;
    appendChanges(full ? nullptr : &shown_.screen.grid, screen.grid, depth, bytes);
    const bool cellsChanged = !bytes.empty();
    if (cellsChanged && !full && shown_.screen.cursorVisible) bytes.insert(0, "\x1b[?25l");

    // kitty leaves cells blanked in the same update as a new image showing
    // beside it: the blanking goes as a frame of its own, the image next.
    const bool blankingFirst = screen.imageBox && !shown_.imageShown && cellsChanged;
    if (screen.imageBox && !blankingFirst) {
        if (full || !shown_.imageShown || shown_.imageBox != screen.imageBox ||
            shown_.picture != vga.picture || shown_.palette != vga.palette) {
            appendKittyImage(vga, *screen.imageBox, bytes);
            shown_.picture = vga.picture;
            shown_.palette = vga.palette;
            shown_.imageShown = true;
        }
    } else if (!screen.imageBox && shown_.imageShown) {
        appendKittyDelete(bytes);
        shown_.imageShown = false;
    }
    shown_.imageBox = screen.imageBox;

    const CellScreen& before = shown_.screen;
    const bool wasVisible = shown_.valid && before.cursorVisible && !cellsChanged;
    if (screen.cursorVisible) {
        if (!bytes.empty() || !wasVisible || before.cursorRow != screen.cursorRow ||
            before.cursorColumn != screen.cursorColumn)
            appendPosition(bytes, screen.cursorRow, screen.cursorColumn);
        if (full || !shown_.screen.cursorVisible || before.cursorShape != screen.cursorShape)
            bytes += cursorShapeBytes(screen.cursorShape, decoder_.dialect());
        if (!wasVisible) bytes += "\x1b[?25h";
    } else if (full || (shown_.valid && before.cursorVisible)) {
        bytes += "\x1b[?25l";
    }

    // The bell is the terminal's.
    if (const unsigned n = bells_.take(vga, Clock::now()); n > 0 && !muted_) bytes.append(n, '\a');

    shown_.screen = std::move(screen);
    shown_.valid = true;
    if (bytes.empty()) return;
    behind_ = blankingFirst;  // the image goes as soon as the terminal is ready
    output_.append(kSyncBegin);
    output_.append(bytes);
    output_.append(kSyncEnd);
    if (capabilities_.answersRequests) {
        output_.append(kAnswerRequest);
        pacer_.asked(output_.queuedEnd(), bytes.size(), Clock::now());
    }
    if (!output_.writeSome()) hungUp_ = true;
}

int TerminalHost::pollTimeout() const {
    const auto now = Clock::now();
    std::optional<Clock::time_point> wake;
    auto earliest = [&](Clock::time_point t) { wake = wake ? std::min(*wake, t) : t; };
    if (decoder_.holding() || decoder_.awaitingRest()) earliest(lastInput_ + pacer_.escapeWait());
    // An answer overdue asks again.
    if (capabilities_.answersRequests) {
        if (const auto at = pacer_.overdueAt()) earliest(*at);
    }
    if (retakePending_) earliest(now + std::chrono::milliseconds(100));
    if (!wake) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*wake - now);
    return static_cast<int>(std::max<long>(left.count() + 1, 0));
}

void TerminalHost::waitForTerminal(Clock::duration timeout, bool forOutput, HeldStop heldStop) {
    pollfd fds[3] = {{device_->fd(), static_cast<short>(POLLIN | (forOutput ? POLLOUT : 0)), 0}};
    nfds_t count = 1;
    if (signalWakeFd() >= 0) fds[count++] = {signalWakeFd(), POLLIN, 0};
    // The notes' wake is drained on every look at the terminal, and a stop
    // signal that came just before such a look (after the launcher's last
    // look for one) is drained with it; the stop signal's own wake stays
    // readable until the process ends.
    if (heldStop == HeldStop::wakes && stopSignalWakeFd() >= 0)
        fds[count++] = {stopSignalWakeFd(), POLLIN, 0};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
    const timespec limit{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // A hang-up shows as a failed read on the next look.
    ::ppoll(fds, count, timeout < Clock::duration::zero() ? nullptr : &limit, nullptr);
}

void TerminalHost::waitForTerminal(int timeoutMs, bool forOutput, HeldStop heldStop) {
    waitForTerminal(timeoutMs < 0 ? Clock::duration(-1) : std::chrono::milliseconds(timeoutMs),
                    forOutput, heldStop);
}

void TerminalHost::idle(pc::Pc& pc) {
    present(pc);
    waitForTerminal(pollTimeout(), !output_.empty(), HeldStop::wakes);
}

bool TerminalHost::showNow(pc::Pc& pc, int milliseconds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        present(pc);
        if (released_) return false;
        if (output_.empty() && !behind_ && !retakePending_) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || hungUp_) return false;
        const int poll = pollTimeout();
        waitForTerminal(poll < 0 ? static_cast<int>(left.count())
                                 : std::min(poll, static_cast<int>(left.count())),
                        true);
        pump(pc);
    }
}

void TerminalHost::shutdown(pc::Pc&) {
    if (givenBack()) return;
    // What has not gone out is not waited for; what has, is, so that no
    // answer lands in the shell.
    discardOutput();
    drainAnswers(nullptr);
    released_ = true;
    device_->giveBack();
}

std::optional<Error> TerminalHost::displayLoss() const {
    if (!hungUp_) return std::nullopt;
    return Error{"the terminal was lost (it hung up)"};
}

std::string TerminalHost::lastTextScreen(const pc::Vga& vga) const {
    if (lastTextScreenGiven()) return {};
    // Ended during the animation (a stop signal): the text it started from.
    if (!vga.isTextMode() && vga.leftColumns > 0) return leftTextScreen(vga);
    return RunEnd::lastTextScreen(vga);
}

Result<std::unique_ptr<TerminalHost>> openTerminalAt(const std::string& path,
                                                     const TerminalSettings& terminal) {
    const Environment environment = Environment::current();
    if (environment.term == "dumb")
        return failure("the terminal (TERM=dumb) cannot place the cursor");
    auto opened = TerminalDevice::open(path);
    if (!opened) return failure(opened.error());
    std::unique_ptr<TerminalDevice> device = std::move(opened).value();
    // Taken before the questions, so that the answers are neither echoed
    // nor held back until a whole line has come.
    const Dialect dialect = dialectForTerm(environment.term);
    device->take(basicEnterBytes(dialect), basicLeaveBytes(dialect, Taken{}));
    ProbeResult probed = probeTerminal(*device, dialect, environment, terminal.graphics);
    auto host = std::make_unique<TerminalHost>(std::move(device), std::move(probed));
    if (terminal.mute) host->mute();
    return host;
}

Result<OpenScreen> openTerminal(const TerminalSettings& terminal) {
    auto host = openTerminalAt(kControllingTerminal, terminal);
    if (!host) return failure(host.error());
    return OpenScreen::of(std::move(host).value());
}

}  // namespace host::terminal
