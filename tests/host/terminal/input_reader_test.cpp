// One read from the terminal: what it found, and what the decoder made of it.
#include "host/terminal/input_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

namespace {

using namespace host::terminal;

void send(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(InputReader, EachReadSaysWhatItFoundAndASplitSequenceWaitsForTheNext) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
    const int in = pipeEnds[0];
    KeyDecoder decoder;
    std::vector<TerminalInput> items;

    EXPECT_EQ(readAndDecode(in, decoder, items), ReadOutcome::nothingYet);
    send(pipeEnds[1], "1\x1b[");
    EXPECT_EQ(readAndDecode(in, decoder, items), ReadOutcome::decoded);
    EXPECT_TRUE(decoder.holding());
    send(pipeEnds[1], "A2");
    // A read no bigger than asked leaves the rest for the next one.
    EXPECT_EQ(readAndDecode(in, decoder, items, 1), ReadOutcome::decoded);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].key, (pc::KeyPress{'1', 0x02}));
    EXPECT_EQ(items[1].key, (pc::KeyPress{0xE0, 0x48}));  // Up, from both reads
    EXPECT_EQ(readAndDecode(in, decoder, items), ReadOutcome::decoded);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].key, (pc::KeyPress{'2', 0x03}));

    ::close(pipeEnds[1]);
    EXPECT_EQ(readAndDecode(in, decoder, items), ReadOutcome::gone);
    EXPECT_EQ(items.size(), 3u);
    ::close(in);
}

}  // namespace
