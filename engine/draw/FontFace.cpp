/*
 * Reads a font file into memory and answers glyph and line measurements from it. Values come from
 * stb_truetype in font units and become pixels through emScale times the requested em. load
 * publishes its result only once every check has passed, so the other methods need just a null
 * test to return zero or false.
 */
#include "engine/draw/FontFace.h"

#include "engine/core/Log.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace sb {

// info points into data rather than copying it, so the bytes must stay alive and unchanged as long
// as info is used.
struct FontFace::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float emScale = 0; // pixels per font unit at an em of 1 pixel
};

FontFace::FontFace() = default;
// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
FontFace::~FontFace() = default;

bool FontFace::load(const std::string& path) {
    // The old face goes first, so a failed reload leaves nothing loaded, while path_ already names
    // the new file.
    impl_.reset();
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("font: cannot open " + path);
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file takes the error path without its data pointer reaching the parser.
    int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        Log::error("font: not a TrueType font: " + path);
        return false;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    impl_ = std::move(impl);
    return true;
}

bool FontFace::loaded() const { return impl_ != nullptr; }

float FontFace::ascent(float em) const { return impl_ ? impl_->ascent * impl_->emScale * em : 0; }
float FontFace::descent(float em) const { return impl_ ? impl_->descent * impl_->emScale * em : 0; }
float FontFace::lineHeight(float em) const {
    // descent is negative, so subtracting it adds height. With 2048 units per em, ascent 1900,
    // descent -500 and no gap, an em of 32 gives 2400 / 2048 * 32 = 37.5 pixels.
    return impl_ ? (impl_->ascent - impl_->descent + impl_->lineGap) * impl_->emScale * em : 0;
}

int FontFace::glyphIndex(uint32_t codepoint) const {
    return impl_ ? stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) : 0;
}

float FontFace::advance(int glyph, float em) const {
    if (!impl_) return 0;
    int adv = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &bearing);
    return adv * impl_->emScale * em;
}

float FontFace::kerning(int left, int right, float em) const {
    // Glyph 0 is the missing glyph, which takes no part in kerning.
    if (!impl_ || left == 0 || right == 0) return 0;
    return stbtt_GetGlyphKernAdvance(&impl_->info, left, right) * impl_->emScale * em;
}

bool FontFace::inkBox(int glyph, float em, Vec2& lower, Vec2& upper) const {
    if (!impl_ || stbtt_IsGlyphEmpty(&impl_->info, glyph)) return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetGlyphBox(&impl_->info, glyph, &x0, &y0, &x1, &y1)) return false;
    const float k = impl_->emScale * em;
    lower = {x0 * k, y0 * k};
    upper = {x1 * k, y1 * k};
    return true;
}

// With a padding of 8 the value drops 16 per pixel: 64 at 4 pixels outside the edge, 0 at 8.
bool FontFace::distanceField(int glyph, float em, int padding, DistanceField& out) const {
    out = DistanceField{};
    if (!impl_) return false;
    // 128 on the edge, falling to 0 at `padding` pixels outside it.
    const float perPixel = 128.0f / float(padding > 0 ? padding : 1);
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&impl_->info, impl_->emScale * em, glyph, padding, 128, perPixel, &w, &h, &xo, &yo);
    if (!sdf) return false;
    out.width = w;
    out.height = h;
    out.xOffset = xo;
    out.yOffset = yo;
    // Copied so that stb's buffer can be freed here; widening w first keeps the product out of int
    // arithmetic.
    out.pixels.assign(sdf, sdf + size_t(w) * h);
    stbtt_FreeSDF(sdf, nullptr);
    return true;
}

} // namespace sb
