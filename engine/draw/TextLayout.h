// Places the glyphs of a UTF-8 string inside a screen rectangle: explicit line
// breaks, optional word wrapping to the rectangle's width (a word wider than
// the line breaks between characters), horizontal and vertical alignment.
// Pixels, y up. Keeps its buffers between calls, so re-laying a label every
// frame does not allocate once they have grown.
#pragma once

#include "engine/core/Math.h"
#include "engine/draw/FontFace.h"
#include "engine/draw/RenderFrame.h"

#include <string_view>
#include <vector>

namespace sb {

struct TextStyle {
    float fontSize = 32; // em size, pixels
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = false;
    float lineSpacing = 1;
};

// A glyph's pen position: on the baseline, at the left of its advance.
struct PlacedGlyph {
    int glyph = 0;
    float x = 0;
    float baseline = 0;
    int line = 0;
};

class TextLayout {
public:
    // Lays `utf8` out in `rect`; the result is in glyphs() and lineCount().
    // Spaces and control characters take room but get no glyph. Lines that do
    // not fit vertically still get placed (overflowing the rect).
    void layout(const FontFace& face, std::string_view utf8, const ScreenRect& rect, const TextStyle& style);
    const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
    int lineCount() const { return int(lines_.size()); }

    // Width of the widest line and height from the first line's ascent to the
    // last line's descent; wrapWidth <= 0 wraps nothing.
    Vec2 measure(const FontFace& face, std::string_view utf8, float fontSize, float wrapWidth = 0,
                 float lineSpacing = 1);

private:
    struct Item {
        int glyph;
        uint32_t codepoint;
        float advance;
        float kern; // against the previous item
    };
    struct Line {
        size_t begin, end;
        float width; // without trailing spaces
    };
    void shape(const FontFace& face, std::string_view utf8, float fontSize);
    void breakLines(bool wrap, float maxWidth);
    float widthOf(size_t begin, size_t end, bool trimTrailingSpaces) const;
    float blockHeight(const FontFace& face, float fontSize, float lineSpacing) const;

    std::vector<Item> items_;
    std::vector<Line> lines_;
    std::vector<PlacedGlyph> glyphs_;
};

} // namespace sb
