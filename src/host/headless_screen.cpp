/*
 * Sleeps until a frame's deadline, or returns at once without one.
 */
#include "host/headless_screen.hpp"

#include <thread>

namespace host {

void HeadlessScreen::waitForFrame(pc::Pc&, const FrameDue& due) {
    if (due.deadline) std::this_thread::sleep_until(*due.deadline);
}

}  // namespace host
