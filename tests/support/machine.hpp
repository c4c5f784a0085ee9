#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "launcher/keys_text.hpp"
#include "pc/pc.hpp"
#include "runtime/errors.hpp"
#include "runtime/runtime.hpp"
#include "support/headless_loop.hpp"

namespace testing_support {

// A PC with a run-time of its own, for calling the services without a
// program.
struct AttachedPc {
    pc::Pc pc;
    runtime::Runtime rt{pc};
};

// The number of the run-time error that fn raises, or -1 when it raises none.
inline int runtimeErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const runtime::RuntimeError& e) {
        return e.number;
    }
    return -1;
}

// The arithmetics the host has, for typed tests, named as the tests show them.
#if STARFIELD_HARDWARE_EXTENDED
using Arithmetics = ::testing::Types<numeric::HardwareExt, numeric::SoftwareExt>;
#else
using Arithmetics = ::testing::Types<numeric::SoftwareExt>;
#endif
struct ArithmeticName {
    template <typename Ext>
    static std::string GetName(int) {
        return numeric::isSoftware<Ext> ? "software" : "coprocessor";
    }
};

// Types the keys of a --keys text into the keyboard.
inline void typeKeys(pc::Pc& pc, std::string_view text) {
    auto parsed = launcher::parseKeysText(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    for (const pc::KeyPress& key : *parsed) pc.keyboard.press(key);
}

// The text of one row of the screen (0-based), trailing blanks removed.
inline std::string screenRow(const pc::Vga& vga, int row) {
    std::string text;
    for (int column = 0; column < vga.columns; ++column)
        text += static_cast<char>(vga.cell(row, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Whether a line is the report of an error with this text: the text, the
// module and a code address of four hexadecimal digits, colon, four more.
inline bool isErrorReport(std::string_view line, std::string_view text) {
    constexpr std::string_view where = " in module KLEMTOR  at address ";
    const std::size_t head = text.size() + where.size();
    if (line.size() != head + 9 || !line.starts_with(text) ||
        line.substr(text.size(), where.size()) != where)
        return false;
    const std::string_view address = line.substr(head);
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex) return false;
    }
    return true;
}

}  // namespace testing_support
