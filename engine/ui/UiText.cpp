#include "engine/ui/UiText.h"

namespace sb {

SB_REGISTER(UiText, Behaviour) {
    t.field("text", &UiText::text)
        .field("fontSize", &UiText::fontSize)
        .field("color", &UiText::color)
        .field("bold", &UiText::bold)
        .field("alignment", &UiText::alignment)
        .field("wrap", &UiText::wrap)
        .field("lineSpacing", &UiText::lineSpacing)
        .field("receivesPointer", &UiText::receivesPointer)
        .field("outlineColor", &UiText::outlineColor)
        .field("outline", &UiText::outline);
}

void UiText::onCreate() {
    if (!(fontSize >= 0)) {
        fieldError("fontSize", "must not be negative; using 0");
        fontSize = 0;
    }
    if (!(outline >= 0)) {
        fieldError("outline", "must not be negative; no outline is drawn");
        outline = 0;
    }
    if (!(lineSpacing >= 0)) {
        fieldError("lineSpacing", "must not be negative; using 1");
        lineSpacing = 1;
    }
}

} // namespace sb
