// A TrueType face read through stb_truetype: glyph lookup, metrics and
// signed-distance glyph bitmaps. Knows nothing of GL, so interface layout can
// measure text with the same numbers the renderer draws with.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sb {

// Default faces of the game's text.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Reads the font file; logs one error line and returns false when it is
    // missing or not a font. A face that failed to load measures everything as 0.
    bool load(const std::string& path);
    bool loaded() const;
    const std::string& path() const { return path_; }

    // Vertical metrics for an em size in pixels: ascent above the baseline
    // (positive), descent below it (negative), and the advance between lines.
    float ascent(float emPixels) const;
    float descent(float emPixels) const;
    float lineHeight(float emPixels) const;

    // 0 when the face has no glyph for the code point.
    int glyphIndex(uint32_t codepoint) const;
    float advance(int glyph, float emPixels) const;
    float kerning(int left, int right, float emPixels) const;
    // The ink box of a glyph about the pen on the baseline, pixels, y up:
    // false (and the corners untouched) for glyphs that leave no ink (spaces).
    bool inkBox(int glyph, float emPixels, Vec2& lower, Vec2& upper) const;

    // A distance field of one glyph: 128 on the outline, rising inwards,
    // `padding` pixels of falloff around it. Offsets place the bitmap's top-left
    // relative to the pen on the baseline (x right, y down, pixels at emPixels).
    struct DistanceField {
        int width = 0, height = 0;
        int xOffset = 0, yOffset = 0;
        std::vector<uint8_t> pixels; // width * height, top row first
    };
    // False for glyphs without an outline (spaces); `out` is then empty.
    bool distanceField(int glyph, float emPixels, int padding, DistanceField& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

} // namespace sb
