/*
 * Exercises host::OutputFile on real files: a test opens a path, writes through the descriptor it
 * takes, and looks at what the name holds before a commit, after one, and after the object is
 * dropped without one. The fixture gives each test a folder named after the process and removes it
 * afterwards, so counting its entries also shows a temporary file left behind.
 */
#include "host/output_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Once taken, the descriptor is closed here, so this must run before commit. A failed ASSERT
// returns from this helper only; the calling test goes on.
void put(host::OutputFile& out, const std::string& text) {
    const int fd = out.takeDescriptor();
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::close(fd), 0);
}

class OutputFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("starfield-out-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    fs::path folder_;
};

TEST_F(OutputFileTest, TheNameChangesOnlyWhenTheFileIsComplete) {
    const fs::path path = folder_ / "a.png";
    std::ofstream(path) << "earlier";
    {
        auto out = host::OutputFile::open(path.string());
        ASSERT_TRUE(out.ok()) << out.error();
        put(*out, "half");
        EXPECT_EQ(contents(path), "earlier");
    }  // abandoned
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(entries(), 1u);

    auto out = host::OutputFile::open(path.string());
    ASSERT_TRUE(out.ok());
    put(*out, "whole");
    ASSERT_TRUE(out->commit().ok());
    EXPECT_EQ(contents(path), "whole");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    // Replacing the link itself would leave a plain file under its name and "earlier" in the
    // target, so both are checked.
    const fs::path target = folder_ / "target.gif", link = folder_ / "link.gif";
    std::ofstream(target) << "earlier";
    fs::create_symlink(target, link);
    auto out = host::OutputFile::open(link.string());
    ASSERT_TRUE(out.ok());
    put(*out, "new");
    ASSERT_TRUE(out->commit().ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(OutputFileTest, AFolderOrAMissingFolderIsAFailureNamingThePath) {
    for (const fs::path& path : {folder_, folder_ / "missing" / "x.png"}) {
        auto out = host::OutputFile::open(path.string());
        ASSERT_FALSE(out.ok());
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the system's reason open.
        EXPECT_EQ(out.error().rfind("cannot write " + path.string() + ": ", 0), 0u) << out.error();
    }
}

}  // namespace
