// Names textures for draw lists without touching GL: scene components turn an
// image path (or generated pixels) into a TextureId once, and the renderer
// uploads the picture the first time a draw uses that id. Thread-safe, so the
// background scene loader may ask for ids too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// 0 means "no texture": the draw uses its colour alone.
using TextureId = uint32_t;
constexpr TextureId kNoTexture = 0;

class TextureRegistry {
public:
    // The same path always gives the same id. Reads no file: a missing file
    // is reported by the renderer when it first draws with the id.
    static TextureId fromFile(std::string_view path);
    // A new id for generated RGBA8 pixels (top row first, like an image file).
    // Returns kNoTexture (with one log line) when the sizes do not match.
    static TextureId fromPixels(int width, int height, std::vector<uint8_t> rgba);

    struct Source {
        std::string path;                                 // empty for generated pixels
        int width = 0, height = 0;                        // generated pixels only
        std::shared_ptr<const std::vector<uint8_t>> rgba; // generated pixels only
    };
    // What an id stands for; false for kNoTexture or an id never handed out.
    static bool lookup(TextureId id, Source& out);
};

} // namespace sb
