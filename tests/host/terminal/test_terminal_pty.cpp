// The tests' own terminal: what the program's tests wait on must reach it
// however a link cuts the bytes.
#include <gtest/gtest.h>

#include "host/terminal/vterm_pty.hpp"

namespace {

using testing_support::VtermPty;

TEST(TestTerminal, TakesInATitleThatCrossesTheLinkAByteOrTwoAtATime) {
    // 200 bytes a second: a byte or two in each of the link's steps, so the
    // mark settle() waits for comes in many pieces.
    VtermPty t(80, 25, 200);
    for (int n = 0; n < 2; ++n) EXPECT_NO_THROW(t.settle()) << "mark " << n + 1;
}

}  // namespace
