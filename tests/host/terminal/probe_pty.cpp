// The start's questions on a pseudo-terminal whose answers (and keys) are
// already waiting when the questions go out.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/terminal/probe.hpp"

namespace {

using namespace host::terminal;

TEST(Probe, KeysTypedBeforeTheAnswersAreKeptAndTheAnswersDecide) {
    struct Case {
        const char* what;
        std::string waiting;  // what the terminal has sent
        std::vector<pc::KeyPress> earlyKeys;
        bool kittyKeyboard, answersRequests;
    };
    const Case cases[] = {
        {"keys among the answers",
         "1\x1b[?0u2\x1b[?62;22c",
         {{'1', 0x02}, {'2', 0x03}},
         true,
         true},
        {"device attributes only", "\x1b[?62c", {}, false, true},
        {"no answer, after the wait", "1", {{'1', 0x02}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        termios raw{};
        cfmakeraw(&raw);
        int master = -1, slave = -1;
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
        ASSERT_EQ(::write(master, c.waiting.data(), c.waiting.size()),
                  static_cast<ssize_t>(c.waiting.size()));
        // The pty hands written bytes on in its own time: all of them are
        // to be there before the probe's wait begins.
        for (int waiting = 0; waiting < static_cast<int>(c.waiting.size());) {
            pollfd p{slave, POLLIN, 0};
            ::poll(&p, 1, 10);
            ASSERT_EQ(ioctl(slave, FIONREAD, &waiting), 0);
        }
        auto opened = TerminalDevice::open(name);
        ASSERT_TRUE(opened.ok()) << opened.error();
        Environment environment;
        environment.term = "xterm-256color";
        const ProbeResult probed = probeTerminal(*opened.value(), Dialect::xterm, environment,
                                                 TerminalGraphics::automatic);
        EXPECT_EQ(probed.earlyKeys, c.earlyKeys);
        EXPECT_EQ(probed.capabilities.kittyKeyboard, c.kittyKeyboard);
        EXPECT_EQ(probed.capabilities.answersRequests, c.answersRequests);
        EXPECT_EQ(probed.decoder.dialect(), Dialect::xterm);
        ::close(slave);
        ::close(master);
    }
}

}  // namespace
