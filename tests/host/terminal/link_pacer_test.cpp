// The link's measure from the terminal's answers: how long an answer may
// take, and what is done when one does not come.
#include "host/terminal/link_pacer.hpp"

#include <gtest/gtest.h>

namespace {

using host::terminal::LinkPacer;
using namespace std::chrono_literals;
using Clock = LinkPacer::Clock;

TEST(LinkPacer, PatienceFollowsTheMeasuredRateAndRoundTrip) {
    struct Case {
        const char* what;
        Clock::duration roundTrip;
        double bytesPerSecond;
    };
    for (const Case c :
         {Case{"local", 1ms, 50e6}, Case{"10 KB/s", 20ms, 10e3},
          Case{"100 KB/s, 300 ms each way", 600ms, 100e3}, Case{"a satellite's 3 s", 3s, 100e3}}) {
        SCOPED_TRACE(c.what);
        LinkPacer pacer;
        const Clock::time_point start{};
        // A small question measures the round trip, frames the rate.
        Clock::time_point now = start;
        pacer.asked(100, 50, now);
        now += c.roundTrip;
        pacer.answered(now);
        for (int frame = 0; frame < 5; ++frame) {
            const std::size_t bytes = 20000;
            pacer.asked(0, bytes, now);
            now += c.roundTrip + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(bytes / c.bytesPerSecond));
            pacer.answered(now);
        }
        EXPECT_TRUE(pacer.settled());
        // A frame's answer is waited for at least as long as it needs, and
        // not without end: about twice that plus a margin.
        const auto needed =
            c.roundTrip + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(40000 / c.bytesPerSecond));
        EXPECT_GE(pacer.patience(40000), needed);
        EXPECT_LE(pacer.patience(40000), 3 * needed + 1s);
        EXPECT_GE(pacer.escapeWait(), std::min<Clock::duration>(c.roundTrip / 2, 400ms));
        EXPECT_LE(pacer.escapeWait(), 500ms);
    }
}

TEST(LinkPacer, ALostAnswerIsFoundOutByTheStatusReportAndUnsentQuestionsAreNotWaitedFor) {
    LinkPacer pacer;
    Clock::time_point now{};
    pacer.asked(100, 50, now);
    pacer.answered(now + 10ms);
    pacer.asked(900, 800, now + 10ms);
    pacer.answered(now + 21ms);
    now += 21ms;
    // A frame whose answer is lost.
    pacer.asked(1000, 900, now);
    ASSERT_TRUE(pacer.overdueAt());
    EXPECT_FALSE(pacer.overdue(now + 5ms));
    const Clock::time_point late = *pacer.overdueAt();
    EXPECT_LT(late - now, 1s);
    EXPECT_TRUE(pacer.overdue(late));  // ask the status report
    pacer.fenceAsked(1004, late);
    EXPECT_FALSE(pacer.settled());
    // Its answer comes after any answer to what was asked before it.
    pacer.fenceAnswered(late + 10ms);
    EXPECT_TRUE(pacer.settled());
    // An answer that comes after all counts for nothing.
    pacer.answered(late + 20ms);
    EXPECT_TRUE(pacer.settled());

    // A question thrown away unsent is not waited for; one written is.
    pacer.asked(2000, 900, now);
    pacer.asked(3000, 900, now);
    pacer.unsent(2500);
    EXPECT_EQ(pacer.waiting(), 1u);
    pacer.answered(now + 20ms);
    EXPECT_TRUE(pacer.settled());
}

TEST(LinkPacer, WithoutTheStatusReportAnOverdueAnswerIsGivenUp) {
    LinkPacer pacer(LinkPacer::StatusReports::notAnswered);
    Clock::time_point now{};
    pacer.asked(100, 50, now);
    ASSERT_TRUE(pacer.overdueAt());
    EXPECT_FALSE(pacer.overdue(*pacer.overdueAt()));
    EXPECT_TRUE(pacer.settled());

    // Once a status report has come in after all, an overdue answer is
    // chased with it instead.
    pacer.statusReportsAnswered();
    pacer.asked(200, 50, now);
    EXPECT_TRUE(pacer.overdue(*pacer.overdueAt()));
    EXPECT_FALSE(pacer.settled());
}

}  // namespace
