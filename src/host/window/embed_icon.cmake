# Writes the PNG file INPUT into the C++ source OUTPUT as the bytes of
# host::window::kWindowIconPng, so the window's icon is part of the program.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE ${OUTPUT} "// Made at build time from ${INPUT}.
#include <cstddef>

namespace host::window {

extern const unsigned char kWindowIconPng[] = {
    ${bytes}
};
extern const std::size_t kWindowIconPngSize = ${size};

}  // namespace host::window
")
