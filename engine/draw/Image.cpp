/*
 * Moves pictures between PNG-style files, which store the top row first, and memory, which stores
 * the bottom row first. Reading flips the rows after decoding; writing walks them backwards
 * instead and leaves the image unchanged.
 */
#include "engine/draw/Image.h"

#include "engine/core/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace sb {

Rgba8 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Four bytes per pixel: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::flipRows() {
    const size_t stride = size_t(width) * 4;
    // The two indices meet in the middle, so the centre row of an odd height stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + top * stride, rgba.begin() + (top + 1) * stride,
                         rgba.begin() + bottom * stride);
}

bool Image::writePng(const std::string& path) const {
    // The writer trusts the dimensions, so a buffer of another size is refused before it is read
    // out of bounds.
    if (empty() || rgba.size() != size_t(width) * height * 4) {
        Log::error("screenshot: nothing to write to " + path);
        return false;
    }
    // A negative stride starting at the last stored row writes the top row
    // first, so the file comes out upright without a copy.
    const int stride = width * 4;
    const uint8_t* topRow = rgba.data() + size_t(height - 1) * stride;
    if (!stbi_write_png(path.c_str(), width, height, 4, topRow, -stride)) {
        Log::error("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

std::optional<Image> Image::readFile(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The last argument forces four channels, so the copy below takes w * h * 4 bytes whatever the
    // file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        Log::error("image: cannot load " + path + " (" + (why ? why : "unknown reason") + ")");
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    img.flipRows(); // files store the top row first
    return img;
}

} // namespace sb
