#include "runtime/errors.hpp"

#include "pc/pc.hpp"

namespace runtime {

std::string_view errorText(ErrorNumber number) {
    switch (number) {
        case 5:
            return "Illegal function call";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 10:
            return "Duplicate definition";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 62:
            return "Input past end of file";
        default:
            return "Unprintable error";
    }
}

CodeAddress codeAddressOf(const std::source_location& site) {
    // The code segment follows from the source file, the offset from the
    // line of the call in it: distinct per line that calls, and the same in
    // every build of the source, since the build names the files relative to
    // the source root (cmake/starfield_common.cmake). Not the column, which
    // GCC and Clang count differently for the same call.
    std::uint32_t hash = 2166136261u;
    for (const char* p = site.file_name(); *p; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    const auto segment = static_cast<std::uint16_t>((0x1000 + hash % 0x6000) & 0xFFF0);
    const auto offset = static_cast<std::uint16_t>(site.line() * 16);
    return {segment, offset};
}

CodeAddress arithmeticFaultAddress() {
    return {0x0F3C, 0x02A7};
}

void raiseRuntimeError(ErrorNumber number, const std::source_location& site) {
    raiseRuntimeErrorAt(number, codeAddressOf(site));
}

void raiseRuntimeErrorAt(ErrorNumber number, CodeAddress address) {
    throw RuntimeError{number, address};
}

void endProgram() {
    throw EndRequest{EndRequest::Cause::end};
}

void endIfHostQuit(const pc::Pc& pc) {
    if (pc.host().quitRequested()) throw EndRequest{EndRequest::Cause::hostQuit};
}

}  // namespace runtime
