/*
 * Publishes the text's fields to scene data and, on creation, replaces negative or NaN sizes with
 * usable values, reporting each one.
 */
#include "engine/ui/UiText.h"

namespace sb {

SB_REGISTER(UiText, Behaviour) {
    t.field("text", &UiText::text, "UTF-8")
        .field("fontSize", &UiText::fontSize, "em size, canvas units")
        .field("color", &UiText::color, "colour of the letters")
        .field("bold", &UiText::bold, "drawn in the bold face")
        .field("alignment", &UiText::alignment, "where the lines stand in the rectangle")
        .field("wrap", &UiText::wrap, "break lines at spaces to fit the width")
        .field("lineSpacing", &UiText::lineSpacing, "times the font's line height")
        .field("receivesPointer", &UiText::receivesPointer, "takes pointer presses")
        .field("outlineColor", &UiText::outlineColor, "drawn around the glyphs; keeps a text readable over any picture")
        .field("outline", &UiText::outline, "outline width, canvas units; 0 draws none");
}

void UiText::onCreate() {
    // The comparison is negated to catch NaN, which fails every comparison: `fontSize < 0` would
    // let it through. Zero passes, here and in the two checks below.
    if (!(fontSize >= 0)) {
        fieldError("fontSize", "must not be negative; using 0");
        fontSize = 0;
    }
    if (!(outline >= 0)) {
        fieldError("outline", "must not be negative; no outline is drawn");
        outline = 0;
    }
    // Falls back to 1 rather than 0, since a zero multiplier leaves no distance between lines.
    if (!(lineSpacing >= 0)) {
        fieldError("lineSpacing", "must not be negative; using 1");
        lineSpacing = 1;
    }
}

} // namespace sb
