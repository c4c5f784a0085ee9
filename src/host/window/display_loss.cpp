/*
 * Turns a kind of display loss into the error to report, or into nothing when there was none. Only
 * the two broken connections mention the display's name.
 */
#include "host/window/display_loss.hpp"

#include "host/message_text.hpp"

namespace host::window {

std::optional<Error> describeLoss(DisplayLoss loss, const std::string& display) {
    std::string named;
    // The space belongs to the name, so the sentence also reads well without one.
    if (!display.empty()) named.append(" ").append(shownInMessage(display));
    switch (loss) {
        case DisplayLoss::none:
            return std::nullopt;
        case DisplayLoss::xServerGone:
            return failure("the window's display" + named +
                           " went away (the connection to its X server broke)");
        case DisplayLoss::windowDestroyed:
            return failure("another program destroyed the window");
        case DisplayLoss::compositorGone:
            return failure("the window's display" + named +
                           " went away (the connection to its compositor broke)");
    }
    return std::nullopt;
}

}  // namespace host::window
