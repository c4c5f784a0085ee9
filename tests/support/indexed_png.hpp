#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace support {

// An indexed PNG as the system's PNG library reads it back.
struct IndexedImage {
    unsigned width = 0;
    unsigned height = 0;
    unsigned colourCount = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> rgb;  // the palette, three bytes an entry
};

// Finishes reading an image whose header `image` has been read from a file or
// from memory; nothing when it is not indexed or cannot be read.
inline std::optional<IndexedImage> finishIndexedRead(png_image& image) {
    if (!(image.format & PNG_FORMAT_FLAG_COLORMAP)) return std::nullopt;
    IndexedImage out{image.width, image.height, image.colormap_entries, {}, {}};
    out.indices.resize(PNG_IMAGE_SIZE(image));
    out.rgb.resize(PNG_IMAGE_COLORMAP_SIZE(image));
    image.format = PNG_FORMAT_RGB_COLORMAP;
    if (!png_image_finish_read(&image, nullptr, out.indices.data(), 0, out.rgb.data()))
        return std::nullopt;
    return out;
}

}  // namespace support
