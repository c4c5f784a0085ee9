#pragma once
// The --version text, written at build time.

#include <string>

namespace launcher {

// The version --version reports: the release, and the commit when the build
// came from a git checkout. Written at build time.
std::string versionText();

}  // namespace launcher
