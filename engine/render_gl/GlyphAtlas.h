// Internal to the GL back end: one font's glyphs as distance fields in a GL
// texture, rendered on first use (printable ASCII up front), so any code point
// the face has can be drawn at any size from the same atlas.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/FontFace.h"
#include "engine/draw/TextLayout.h"
#include "engine/render_gl/GlFunctions.h"
#include "engine/render_gl/UiGeometry.h"

#include <unordered_map>
#include <vector>

namespace sb {

class GlyphAtlas {
public:
    static constexpr float kBaseEm = 40; // em size, in pixels, the fields are rendered at
    static constexpr int kPadding = 8;   // falloff around each glyph's edge, pixels at kBaseEm (room for outlines)
    static constexpr int kSize = 1024;   // atlas edge, texels

    GlyphAtlas(const GlFunctions& gl, const FontFace& face);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    GLuint texture() const { return texture_; }
    size_t glyphCount() const { return glyphs_.size(); }

    // Appends distance-field quads for laid-out glyphs at `fontSize` in the
    // x-y plane (z = 0), with an outline `outline` pixels wide around each
    // (held to what the field's padding covers). Returns how many glyphs got a quad.
    int appendText(std::vector<QuadVertex>& out, const std::vector<PlacedGlyph>& glyphs, float fontSize,
                   ColorRgba color, ColorRgba outlineColor = {0, 0, 0, 0}, float outline = 0);
    // The outline reach in distance-field units for a width of `outline` pixels at `fontSize`.
    static float outlineReach(float outline, float fontSize);

private:
    struct Glyph {
        ScreenRect uv;           // in the atlas
        float left = 0, top = 0; // bitmap corner from the pen, y up, pixels at kBaseEm
        float width = 0, height = 0;
        bool visible = false;
    };
    const Glyph& find(int glyph);

    const GlFunctions& gl_;
    const FontFace& face_;
    GLuint texture_ = 0;
    std::unordered_map<int, Glyph> glyphs_;
    FontFace::DistanceField field_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool fullReported_ = false;
};

} // namespace sb
