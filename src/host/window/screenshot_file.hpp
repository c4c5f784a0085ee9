#pragma once
// Where PrtSc puts the window's picture: the next free numbered PNG in the current folder.

#include <cstdint>
#include <string>
#include <vector>

#include "host/result.hpp"

namespace host::window {

// The first free name starfield-NNNN.png in the current folder, claimed at
// once (the file is made empty) so that two screenshots never share one.
Result<std::string> claimScreenshotName();

// Writes `rgb` (width x height pixels of three bytes, rows from the top)
// under the next free name.
Result<void> saveScreenshot(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace host::window
