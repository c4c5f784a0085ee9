#pragma once
// How far the terminal has got with what we sent: its answers measure the link and pace the frames.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace host::terminal {

// Every frame ends with a question whose answer comes back once the terminal
// has read the frame. The answers say how fast the link delivers and how long
// its round trip is, so how long any question may fairly take; one that takes
// longer is given up only once the terminal has answered a later question
// (the status report, which it answers in order), never on a fixed timer.
class LinkPacer {
  public:
    using Clock = std::chrono::steady_clock;

    // Whether the terminal answers the status report (asked at the start).
    enum class StatusReports { answered, notAnswered };
    explicit LinkPacer(StatusReports reports = StatusReports::answered) : reports_(reports) {}
    // A status report came in after all (the start's, late): overdue
    // answers are chased with it from now on.
    void statusReportsAnswered() { reports_ = StatusReports::answered; }

    // A question went into the output stream after `bytes` bytes of frame;
    // `end` is the stream position just past it.
    void asked(std::uint64_t end, std::size_t bytes, Clock::time_point now);
    // The status report went out; it ends at `end`.
    void fenceAsked(std::uint64_t end, Clock::time_point now);
    // Output not yet written was thrown away: questions in it will never be
    // answered and are not waited for.
    void unsent(std::uint64_t written);

    // An answer to a frame's question, and to the status report.
    void answered(Clock::time_point now);
    void fenceAnswered(Clock::time_point now);

    // Questions (and the status report) whose answer is still to come.
    bool settled() const { return questions_.empty() && !fence_; }
    std::size_t waiting() const { return questions_.size(); }
    bool fenceWaiting() const { return fence_.has_value(); }

    // When the oldest answer still to come is overdue: then the status report
    // is asked (or asked again), or without it the question is given up.
    std::optional<Clock::time_point> overdueAt() const;
    // Acts on an overdue answer. True when the status report is to be asked.
    bool overdue(Clock::time_point now);

    // How long the bytes of one sequence may be spread by this link.
    Clock::duration escapeWait() const;
    // The measured round trip and delivery rate (zero until measured).
    Clock::duration roundTrip() const { return roundTrip_.value_or(Clock::duration::zero()); }
    double bytesPerSecond() const { return rate_; }
    bool measured() const { return roundTrip_.has_value(); }
    // A time every question still in the link should be answered within.
    Clock::duration patience(std::size_t bytes) const;

  private:
    struct Question {
        std::uint64_t end;
        std::size_t bytes;
        Clock::time_point askedAt;
    };
    void measure(const Question& q, Clock::time_point now);

    StatusReports reports_;
    std::deque<Question> questions_;
    std::optional<Question> fence_;
    std::optional<Clock::duration> roundTrip_;
    double rate_ = 0;  // bytes a second, at least what was seen delivered
};

}  // namespace host::terminal
