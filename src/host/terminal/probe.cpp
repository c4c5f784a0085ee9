#include "host/terminal/probe.hpp"

#include <poll.h>

#include <chrono>

#include "host/terminal/input_reader.hpp"

namespace host::terminal {
namespace {

using Clock = std::chrono::steady_clock;

// How long we wait at the start for the terminal to answer our questions.
// An answer that comes later still counts: the host then paces by answers
// from that moment on.
constexpr int kProbeMilliseconds = 500;
// Small reads: whatever comes in the read that brings the last answer is
// taken by the probe's rules (keys kept, a Ctrl+Z dropped), the rest by the
// host's.
constexpr std::size_t kProbeReadBytes = 1024;

// Asks the questions and waits for the device attributes' answer, the last
// of them; the answers go to `answers`, keys to the result. False when the
// terminal did not answer within the wait.
bool askAndWait(const TerminalDevice& device, const std::string& queries, ProbeResult& result,
                Answers& answers) {
    bool answered = false;
    result.askedAt = Clock::now();
    result.askedBytes = queries.size();
    result.answeredAt.reset();
    writeWithin(device.fd(), queries, kProbeMilliseconds);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kProbeMilliseconds);
    std::vector<TerminalInput> items;
    while (!answered) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{device.fd(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        items.clear();
        const ReadOutcome outcome =
            readAndDecode(device.fd(), result.decoder, items, kProbeReadBytes);
        if (outcome == ReadOutcome::gone) break;  // the host learns it on its first read
        if (outcome != ReadOutcome::decoded) continue;
        for (const TerminalInput& item : items) {
            if (item.kind == TerminalInput::Kind::reply) {
                noteAnswer(item.reply, answers);
                if (isAnswerToRequest(item.reply) && !answered) {
                    answered = true;
                    result.answeredAt = Clock::now();
                }
            } else if (item.kind == TerminalInput::Kind::key)
                result.earlyKeys.push_back(item.key);
        }
    }
    return answered;
}

}  // namespace

ProbeResult probeTerminal(const TerminalDevice& device, Dialect dialect,
                          const Environment& environment, TerminalGraphics choice) {
    ProbeResult result{{}, {}, KeyDecoder(dialect), Clock::now(), 0, std::nullopt};
    Answers answers;
    // A multiplexer's variables and TERM need not reach us (ssh from inside
    // one, or TERM set by hand), but its own answer tells, and must be in
    // before anything it would take for the pane's title goes out. A
    // terminal that does not answer in time is not asked the rest: its
    // answers would come too late to count.
    const bool known =
        dialect == Dialect::linuxConsole || environment.insideTmux || environment.insideScreen;
    if (!known && !askAndWait(device, identityQueries(), result, answers)) {
        result.capabilities = decideCapabilities(answers, environment, choice);
        return result;
    }
    askAndWait(device, probeQueries(dialect, withAnswers(environment, answers)), result, answers);
    result.capabilities = decideCapabilities(answers, withAnswers(environment, answers), choice);
    return result;
}

}  // namespace host::terminal
