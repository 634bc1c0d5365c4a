/*
 * Registers the strip's scene fields and corrects its width on creation.
 */
#include "engine/render/LineStripRef.h"

namespace sb {

SB_REGISTER(LineStripRef, Behaviour) {
    t.field("points", &LineStripRef::points, "the polyline, in order")
        .field("width", &LineStripRef::width, "world units")
        .field("color", &LineStripRef::color, "colour of the line")
        .field("worldSpace", &LineStripRef::worldSpace, "false: points are in the object's space")
        .field("loop", &LineStripRef::loop, "joins the last point back to the first");
}

void LineStripRef::onCreate() {
    // The negated test also catches NaN, which a plain width < 0 would let through to the drawing.
    if (!(width >= 0)) {
        fieldError("width", "must not be negative");
        width = 0;
    }
}

} // namespace sb
