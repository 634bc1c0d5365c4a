/*
 * Renders a font's glyphs as distance fields into one single-channel texture and builds text quads
 * that sample it. appendText() asks find() for its glyphs, and find() renders and packs those not
 * seen before. Glyph measures are kept in pixels at kBaseEm and scaled to the font size when the
 * quads are made. Space in the texture is never reclaimed. The function table and the face are
 * held by reference and must outlive the atlas.
 */
#include "engine/render_gl/GlyphAtlas.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace sb {

GlyphAtlas::GlyphAtlas(const GlFunctions& gl, const FontFace& face) : gl_(gl), face_(face) {
    std::vector<uint8_t> empty(size_t(kSize) * kSize, 0);
    gl_.glGenTextures(1, &texture_);
    gl_.glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are one byte per texel and tightly packed, while GL's default expects them padded to
    // four bytes.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (face_.loaded())
        for (uint32_t cp = 33; cp < 127; ++cp) find(face_.glyphIndex(cp));
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) gl_.glDeleteTextures(1, &texture_);
}

const GlyphAtlas::Glyph& GlyphAtlas::find(int index) {
    auto [it, inserted] = glyphs_.try_emplace(index);
    Glyph& g = it->second;
    // The entry exists before rendering, so a glyph without a field stays invisible and is not
    // tried again.
    if (!inserted || !face_.distanceField(index, kBaseEm, kPadding, field_)) return g;

    // Shelf packing: glyphs left to right, a new shelf when the row is full.
    const int w = field_.width, h = field_.height;
    // One texel is left free beside and below the glyph so that linear filtering does not blend in
    // a neighbour. At shelfX_ 1000 a glyph 30 wide needs 1031 and starts a new shelf.
    if (shelfX_ + w + 1 > kSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (w + 1 > kSize || shelfY_ + h + 1 > kSize) {
        if (!fullReported_) Log::warning("text: the glyph atlas of " + face_.path() + " is full; glyphs left out");
        fullReported_ = true;
        return g;
    }
    gl_.glBindTexture(GL_TEXTURE_2D, texture_);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, w, h, GL_RED, GL_UNSIGNED_BYTE, field_.pixels.data());
    // Bitmap rows go in top row first, so the glyph's top is at the lower v.
    g.uv = {shelfX_ / float(kSize), shelfY_ / float(kSize), w / float(kSize), h / float(kSize)};
    g.left = float(field_.xOffset);
    // The bitmap offset counts downwards, but the glyph's top is kept with y up.
    g.top = float(-field_.yOffset);
    g.width = float(w);
    g.height = float(h);
    g.visible = true;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return g;
}

float GlyphAtlas::outlineReach(float outline, float fontSize) {
    // Written as negated comparisons so that NaN gives no outline too.
    if (!(outline > 0) || !(fontSize > 0)) return 0;
    // The field falls by 128/255 over kPadding pixels at kBaseEm; keep a pixel
    // of that falloff so the outline's own edge stays smooth.
    const float perBasePixel = 128.0f / 255.0f / float(kPadding);
    // An outline of 2 pixels at font size 20 is 4 pixels at kBaseEm, a reach of about 0.25; the
    // cap of 7 pixels is about 0.44.
    const float reach = outline * (kBaseEm / fontSize) * perBasePixel;
    return std::min(reach, perBasePixel * float(kPadding - 1));
}

int GlyphAtlas::appendText(std::vector<QuadVertex>& out, const std::vector<PlacedGlyph>& glyphs, float fontSize,
                           ColorRgba color, ColorRgba outlineColor, float outline) {
    const float k = fontSize / kBaseEm;
    const float reach = outlineColor.a > 0 ? outlineReach(outline, fontSize) : 0;
    int drawn = 0;
    for (const PlacedGlyph& p : glyphs) {
        // The first sight of a glyph may upload here and rebind the 2D texture on the active unit.
        const Glyph& g = find(p.glyph);
        if (!g.visible) continue;
        const float x0 = p.x + g.left * k, x1 = x0 + g.width * k;
        const float y1 = p.baseline + g.top * k, y0 = y1 - g.height * k;
        const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        // v runs downwards through the bitmap: bottom corners take the larger v.
        const ScreenRect uv{g.uv.x, g.uv.top(), g.uv.width, -g.uv.height};
        // Marks where this glyph's vertices start, so the outline is written to them and not to
        // earlier text.
        const size_t first = out.size();
        appendQuad(out, corners, uv, color, QuadMode::DistanceField);
        if (reach > 0)
            for (size_t i = first; i < out.size(); ++i) {
                QuadVertex& q = out[i];
                q.outlineR = outlineColor.r, q.outlineG = outlineColor.g, q.outlineB = outlineColor.b;
                q.outlineA = outlineColor.a;
                q.outline = reach;
            }
        ++drawn;
    }
    return drawn;
}

} // namespace sb
