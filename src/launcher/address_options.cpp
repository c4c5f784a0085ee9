#include "launcher/address_options.hpp"

#include <set>

#include "launcher/keys_text.hpp"
#include "launcher/options.hpp"

namespace launcher {

host::Result<std::vector<std::string>> addressArguments(const std::vector<std::string>& pairs) {
    std::vector<std::string> args;
    std::set<std::string> seen;
    for (const std::string& pair : pairs) {
        const auto eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        const std::string option = "--" + name;
        // On the command line the last of two wins; an address is easily
        // built by appending, so a second one is more likely a mistake.
        if (!seen.insert(name).second)
            return host::failure("option " + shownInMessage(option) + " given twice");
        if (name == "keys" || name == "frames" || name == "fps" || name == "look") {
            args.push_back(option + "=" + value);
        } else if (name == "screenshot") {
            if (!value.empty())
                return host::failure("option --screenshot takes no value on the page");
            args.emplace_back("--screenshot=starfield.png");
        } else if (name == "mute") {
            if (value.empty() || value == "1")
                args.emplace_back("--mute");
            else if (value != "0")
                return host::failure("invalid value '" + shownInMessage(value) +
                                     "' for --mute (expected 1 or 0)");
        } else {
            // The launcher's own message for a name it does not know; any
            // other of its options (display, scale, record ...) is for a
            // window or a terminal.
            const auto alone = parseOptions({option + "=" + value});
            if (!alone && alone.error().rfind("unknown option", 0) == 0)
                return host::failure(alone.error());
            return host::failure("option " + shownInMessage(option) +
                                 " does not apply to the page");
        }
    }
    return args;
}

}  // namespace launcher
