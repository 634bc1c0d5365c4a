/*
 * Registers the canvas's scene fields, repairs bad values on creation and leaves the scale itself
 * to canvasScaleFactor().
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/UiLayout.h"

namespace sb {

SB_REGISTER(Canvas, Behaviour) {
    t.field("referenceResolution", &Canvas::referenceResolution, "canvas units of the layout's screen")
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0: scale by width, 1: by height, between: blended")
        .field("sortOrder", &Canvas::sortOrder, "higher draws later, on top");
}

void Canvas::onCreate() {
    // Written as a negated test so that NaN, which fails any > test, is caught too; one bad axis
    // replaces both.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) {
        fieldError("referenceResolution", "must be positive in both axes; using 1080 x 1920");
        referenceResolution = {1080, 1920};
    }
    if (!(matchWidthOrHeight >= 0 && matchWidthOrHeight <= 1)) {
        fieldError("matchWidthOrHeight", "must lie in 0..1; clamped");
        // Infinity and NaN become 0, while a finite 1.5 becomes 1.
        matchWidthOrHeight = isFinite(matchWidthOrHeight) ? clamp01(matchWidthOrHeight) : 0;
    }
}

float Canvas::scaleFactor(Vec2 screen) const {
    return canvasScaleFactor(screen, referenceResolution, matchWidthOrHeight);
}

} // namespace sb
