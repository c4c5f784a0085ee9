/*
 * Checks that reportEscapes passes on a normal result and turns an escaped exception into a single
 * line on stderr and status 255.
 */
#include "launcher/launcher.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Launcher, AnExceptionThatEscapesIsOneLineAndStatus255) {
    testing::internal::CaptureStderr();
    const int status =
        launcher::reportEscapes([]() -> int { throw std::runtime_error("lost\nits way"); });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "starfield: internal error: lost its way\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher::reportEscapes([]() -> int { throw 42; }), 255);
    // An int carries no message, so only the start of the line is checked.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("starfield: internal error: ", 0), 0u);

    EXPECT_EQ(launcher::reportEscapes([] { return 7; }), 7);
}

}  // namespace
