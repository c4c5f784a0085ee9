// The command line and the --keys text over any bytes: a result or one line
// that says what is wrong, never an exception; keys only for what was typed.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "launcher/keys_text.hpp"
#include "launcher/options.hpp"

namespace {

void checkMessage(const std::string& message, const char* what) {
    fuzzing::check(!message.empty() && message.find('\n') == std::string::npos, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const auto keys = launcher::parseKeysText(input);
    if (keys) {
        fuzzing::check(keys->size() <= input.size(), "no more keys than characters");
        if (input.find_first_of("\\{") == std::string::npos)
            fuzzing::check(keys->size() == input.size(), "plain text is one key a character");
    } else {
        checkMessage(keys.error(), "a bad --keys text is one line");
        fuzzing::check(keys.error().find("--keys") != std::string::npos,
                       "the message names --keys");
    }

    // The same bytes as arguments, split at each NUL.
    std::vector<std::string> args(1);
    for (const char c : input) {
        if (c == '\0')
            args.emplace_back();
        else
            args.back() += c;
    }
    const auto options = launcher::parseOptions(args);
    if (options)
        fuzzing::check(args[0].rfind("--", 0) == 0, "the first word is an option");
    else
        checkMessage(options.error(), "a bad command line is one line");
    return 0;
}
