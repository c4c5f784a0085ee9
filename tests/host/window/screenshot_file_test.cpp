#include "host/window/screenshot_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using host::window::claimScreenshotName;

// A folder of its own as the current one, for the length of a test.
class InFreshFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        before_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("starfield-shots-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(before_);
        fs::remove_all(dir_);
    }
    fs::path before_, dir_;
};

TEST_F(InFreshFolder, EachScreenshotClaimsTheFirstNumberNotTaken) {
    std::ofstream("starfield-0001.png") << "an earlier screenshot";
    std::ofstream("starfield-0003.png") << "another";
    const auto second = claimScreenshotName();
    const auto fourth = claimScreenshotName();
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(fourth) << fourth.error();
    EXPECT_EQ(*second, "starfield-0002.png");
    EXPECT_EQ(*fourth, "starfield-0004.png");
    // Claimed at once, before anything is written into it.
    EXPECT_TRUE(fs::exists("starfield-0004.png"));
    EXPECT_EQ(fs::file_size("starfield-0001.png"), 21u);  // the earlier one is left alone
}

TEST_F(InFreshFolder, AFolderThatCannotTakeOneIsNamedInTheError) {
    fs::remove(dir_);  // still the current folder, but gone
    const auto name = claimScreenshotName();
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), "cannot write starfield-0001.png: No such file or directory");
}

}  // namespace
