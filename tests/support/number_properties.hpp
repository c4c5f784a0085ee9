#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// The value of a line that is blanks, an optional sign, one to nine digits
// and blanks: what any reading of numbers must make of it. Nothing for any
// other line.
inline std::optional<long> plainIntegerValue(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i - digits > 9) return std::nullopt;
    while (i < line.size() && blank(line[i])) ++i;
    if (i != line.size()) return std::nullopt;
    return std::strtol(std::string(line).c_str(), nullptr, 10);
}

}  // namespace testing_support
