#include "host/terminal/link_pacer.hpp"

#include <algorithm>

namespace host::terminal {
namespace {

using Clock = LinkPacer::Clock;
using Seconds = std::chrono::duration<double>;

// Terminals send a sequence in one go; a link can still spread its bytes,
// by up to about its delay, but a lone Esc should not feel slow.
constexpr auto kEscapeWaitLeast = std::chrono::milliseconds(60);
constexpr auto kEscapeWaitMost = std::chrono::milliseconds(500);
// Above what the link measured: a busy machine or a link in a bad moment.
constexpr auto kPatienceMargin = std::chrono::milliseconds(250);
// Before anything is measured, a rate slow enough for any link in use.
constexpr double kUnmeasuredBytesPerSecond = 2000;
constexpr auto kUnmeasuredRoundTrip = std::chrono::seconds(1);
// Frames this small say nothing about the rate, only about the round trip.
constexpr std::size_t kRateSampleBytes = 512;

}  // namespace

void LinkPacer::asked(std::uint64_t end, std::size_t bytes, Clock::time_point now) {
    questions_.push_back({end, bytes, now});
}

void LinkPacer::fenceAsked(std::uint64_t end, Clock::time_point now) {
    std::size_t ahead = 0;
    for (const Question& q : questions_) ahead += q.bytes;
    fence_ = Question{end, ahead, now};
}

void LinkPacer::unsent(std::uint64_t written) {
    while (!questions_.empty() && questions_.back().end > written) questions_.pop_back();
    if (fence_ && fence_->end > written) fence_.reset();
}

void LinkPacer::answered(Clock::time_point now) {
    // An answer with no question waiting is a late one to a question given
    // up on, or to the start's.
    if (questions_.empty()) return;
    measure(questions_.front(), now);
    questions_.pop_front();
}

void LinkPacer::fenceAnswered(Clock::time_point now) {
    if (!fence_) return;
    measure(*fence_, now);
    // The terminal answers in order: whatever was asked before the status
    // report and has not been answered by now never will be.
    while (!questions_.empty() && questions_.front().end <= fence_->end) questions_.pop_front();
    fence_.reset();
}

void LinkPacer::measure(const Question& q, Clock::time_point now) {
    const Clock::duration transit = std::max(now - q.askedAt, Clock::duration::zero());
    const double seconds = Seconds(transit).count();
    // A transit is the round trip plus the question's frame on the link. A
    // small question measures the round trip alone; a frame, knowing that,
    // the rate, and knowing the rate, the round trip.
    std::optional<Clock::duration> trip;
    if (q.bytes < kRateSampleBytes || !roundTrip_) {
        trip = transit;
    } else if (rate_ > 0) {
        trip = std::max(transit - std::chrono::duration_cast<Clock::duration>(
                                      Seconds(static_cast<double>(q.bytes) / rate_)),
                        Clock::duration::zero());
    }
    if (q.bytes >= kRateSampleBytes && roundTrip_) {
        const double onLink = std::max(seconds - Seconds(*roundTrip_).count(), seconds / 8);
        const double sample = static_cast<double>(q.bytes) / std::max(onLink, 1e-4);
        rate_ = rate_ > 0 ? rate_ + (sample - rate_) / 4 : sample;
    }
    // The round trip follows the smallest, and rises slowly when the link
    // gets slower.
    if (trip) {
        if (!roundTrip_ || *trip < *roundTrip_)
            roundTrip_ = *trip;
        else
            roundTrip_ = *roundTrip_ + (*trip - *roundTrip_) / 8;
    }
}

Clock::duration LinkPacer::patience(std::size_t bytes) const {
    const Clock::duration trip = roundTrip_.value_or(kUnmeasuredRoundTrip);
    const double rate = rate_ > 0 ? rate_ : kUnmeasuredBytesPerSecond;
    const auto transfer =
        std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(bytes) / rate));
    return 2 * (trip + transfer) + kPatienceMargin;
}

std::optional<Clock::time_point> LinkPacer::overdueAt() const {
    if (fence_) return fence_->askedAt + patience(fence_->bytes);
    if (!questions_.empty()) return questions_.front().askedAt + patience(questions_.front().bytes);
    return std::nullopt;
}

bool LinkPacer::overdue(Clock::time_point now) {
    const std::optional<Clock::time_point> at = overdueAt();
    if (!at || now < *at) return false;
    if (reports_ == StatusReports::answered) return true;
    // Without the status report an answer long overdue counts as lost; one
    // that comes after all is taken as the next question's.
    questions_.pop_front();
    return false;
}

Clock::duration LinkPacer::escapeWait() const {
    const Clock::duration trip = roundTrip_.value_or(Clock::duration::zero());
    return std::clamp<Clock::duration>(kEscapeWaitLeast + trip / 2, kEscapeWaitLeast,
                                       kEscapeWaitMost);
}

}  // namespace host::terminal
