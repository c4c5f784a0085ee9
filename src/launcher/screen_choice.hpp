#pragma once
// The choice of screen for a run: the one asked for, or for auto the first that can be had.

#include "host/result.hpp"
#include "host/screen.hpp"
#include "launcher/options.hpp"

namespace launcher {

enum class ScreenKind { window, terminal, headless };

struct ChosenScreen {
    host::OpenScreen open;
    ScreenKind kind = ScreenKind::headless;
};

// The screen for the options' --display; the error says why the one asked
// for cannot be had. Problems that do not stop the screen go to printError.
host::Result<ChosenScreen> openScreen(const Options& options);

}  // namespace launcher
