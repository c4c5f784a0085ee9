#pragma once
// The page's address (its query's name=value pairs) as the launcher's command line.

#include <string>
#include <vector>

#include "host/result.hpp"

namespace launcher {

// The launcher's arguments for the address's options, each pair given as
// "name=value": `keys`, `frames` and `fps` as their options, `screenshot`
// as a picture offered for download, `mute` (or `mute=1`) as --mute and
// `mute=0` as nothing. An option the launcher does not know, one that means
// nothing on a page, or one given twice is a usage error with its message.
host::Result<std::vector<std::string>> addressArguments(const std::vector<std::string>& pairs);

}  // namespace launcher
