// An RGBA8 picture in memory: what the screen read-back returns and what PNG
// files load into. Rows are stored bottom row first, so pixel(x, y) takes
// screen points (origin bottom-left, y up) directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, bottom row first

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at screen point (x, y); transparent black outside the picture.
    Rgba8 pixel(int x, int y) const;

    // Writes an upright PNG (top row first in the file). Logs one error line
    // and returns false when the file cannot be written.
    bool writePng(const std::string& path) const;
    // Loads a PNG (or any format stb_image reads) as RGBA8; logs one error line
    // and returns nothing when the file is missing or unreadable.
    static std::optional<Image> readFile(const std::string& path);
    // Reverses the row order in place (top-first <-> bottom-first).
    void flipRows();
};

} // namespace sb
