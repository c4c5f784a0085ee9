/*
 * Saves a picture as a PNG under a numbered name that is claimed first and filled afterwards.
 */
#include "host/window/screenshot_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/png_writer.hpp"

namespace host::window {

Result<std::string> claimScreenshotName() {
    for (int n = 1; n < 100000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "starfield-%04d.png", n);
        // O_EXCL makes the check and the creation one step, so an existing file is never opened or
        // overwritten.
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return std::string(name);
        }
        // Only a taken name moves on to the next number; other errors end the search.
        if (errno != EEXIST)
            return failure(std::string("cannot write ") + name + ": " + std::strerror(errno));
    }
    return failure("no free screenshot name left in this folder");
}

Result<void> saveScreenshot(int width, int height, const std::vector<std::uint8_t>& rgb) {
    const Result<std::string> name = claimScreenshotName();
    if (!name) return failure(name.error());
    return writeRgbPng(*name, width, height, rgb);
}

}  // namespace host::window
