/*
 * Turns a string into positioned glyphs in three steps: shape() makes one item per kept character,
 * breakLines() cuts the items into index ranges, and layout() walks those ranges with a pen.
 * measure() runs the first two steps and sums up the size. Each step reads the buffers the one
 * before it filled, so the order matters.
 */
#include "engine/draw/TextLayout.h"

#include "engine/draw/Utf8.h"

#include <algorithm>

namespace sb {
namespace {

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0; }
bool isInvisible(uint32_t cp) { return cp < 0x20 || isSpace(cp); }

} // namespace

void TextLayout::shape(const FontFace& face, std::string_view utf8, float fontSize) {
    items_.clear();
    int previous = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        uint32_t cp = decodeUtf8(utf8, pos);
        // Dropping it makes "\r\n" a single line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            // Kept as an item of no width so that breakLines() can find it; clearing previous
            // stops kerning across the break.
            items_.push_back({0, cp, 0, 0});
            previous = 0;
            continue;
        }
        // A tab is as wide as four spaces; other control characters take no room.
        if (cp < 0x20 && cp != '\t') continue;
        int glyph = face.glyphIndex(cp == '\t' ? ' ' : cp);
        float adv = face.advance(glyph, fontSize) * (cp == '\t' ? 4.0f : 1.0f);
        items_.push_back({glyph, cp, adv, face.kerning(previous, glyph, fontSize)});
        previous = glyph;
    }
}

// The first item's kern is left out because it refers to a character before the range. layout()
// skips it too, so the pen and the width agree.
float TextLayout::widthOf(size_t begin, size_t end, bool trim) const {
    if (trim)
        while (end > begin && isSpace(items_[end - 1].codepoint)) --end;
    float w = 0;
    for (size_t i = begin; i < end; ++i) w += items_[i].advance + (i > begin ? items_[i].kern : 0);
    return w;
}

void TextLayout::breakLines(bool wrap, float maxWidth) {
    lines_.clear();
    if (items_.empty()) return;
    constexpr size_t kNone = size_t(-1);
    const auto endLine = [&](size_t begin, size_t end) { lines_.push_back({begin, end, widthOf(begin, end, true)}); };
    size_t lineStart = 0, lastSpace = kNone;
    float width = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.codepoint == '\n') {
            endLine(lineStart, i);
            lineStart = i + 1;
            lastSpace = kNone;
            width = 0;
            continue;
        }
        float add = it.advance + (i > lineStart ? it.kern : 0);
        // With advances of 10, no kerning and maxWidth 35, the c of "ab cd" would reach 40, so the
        // line ends at the space with width 20 and c starts the next. It loops because the rest of
        // the word may still be too wide after that break. A glyph alone on its line stays there
        // however wide it is, which ends the loop.
        while (wrap && !isSpace(it.codepoint) && i > lineStart && width + add > maxWidth) {
            // A space that opens the line is no break point, as it would leave an empty line.
            if (lastSpace != kNone && lastSpace > lineStart) {
                endLine(lineStart, lastSpace); // the space itself is swallowed by the break
                lineStart = lastSpace + 1;
                lastSpace = kNone;
            } else {
                endLine(lineStart, i);
                lineStart = i;
            }
            width = widthOf(lineStart, i, false);
            add = it.advance + (i > lineStart ? it.kern : 0);
        }
        if (isSpace(it.codepoint)) lastSpace = i;
        width += add;
    }
    // Text ending in a newline gets a last, empty line here.
    endLine(lineStart, items_.size());
}

// Descent is negative below the baseline. For 3 lines, line height 20, spacing 1.5, ascent 15 and
// descent -5 the block is 2 * 30 + 15 + 5 = 80.
float TextLayout::blockHeight(const FontFace& face, float fontSize, float lineSpacing) const {
    if (lines_.empty()) return 0;
    return float(lines_.size() - 1) * face.lineHeight(fontSize) * lineSpacing + face.ascent(fontSize) -
           face.descent(fontSize);
}

void TextLayout::layout(const FontFace& face, std::string_view utf8, const ScreenRect& rect, const TextStyle& style) {
    glyphs_.clear();
    shape(face, utf8, style.fontSize);
    breakLines(style.wrap, rect.width);
    if (lines_.empty()) return;

    const float lineStep = face.lineHeight(style.fontSize) * style.lineSpacing;
    const float block = blockHeight(face, style.fontSize, style.lineSpacing);
    float blockTop = rect.top();
    // With y up, half the block goes above the rect's centre: rect.y 0, height 100 and block 40
    // put the top at 70.
    if (style.alignV == TextAlignV::Middle) blockTop = rect.y + rect.height * 0.5f + block * 0.5f;
    if (style.alignV == TextAlignV::Bottom) blockTop = rect.y + block;
    float baseline = blockTop - face.ascent(style.fontSize);

    for (size_t l = 0; l < lines_.size(); ++l, baseline -= lineStep) {
        const Line& line = lines_[l];
        float pen = rect.x;
        if (style.alignH == TextAlignH::Center) pen = rect.x + (rect.width - line.width) * 0.5f;
        if (style.alignH == TextAlignH::Right) pen = rect.right() - line.width;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items_[i];
            if (i > line.begin) pen += it.kern;
            if (!isInvisible(it.codepoint)) glyphs_.push_back({it.glyph, pen, baseline, int(l)});
            pen += it.advance;
        }
    }
}

// Overwrites the lines that lineCount() reports, while glyphs() keeps the last layout.
Vec2 TextLayout::measure(const FontFace& face, std::string_view utf8, float fontSize, float wrapWidth,
                         float lineSpacing) {
    shape(face, utf8, fontSize);
    breakLines(wrapWidth > 0, wrapWidth);
    float widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    return {widest, blockHeight(face, fontSize, lineSpacing)};
}

} // namespace sb
