/*
 * Binds the strip's fields to scene data and corrects a bad width on creation.
 */
#include "engine/render/LineStripRef.h"

namespace sb {

SB_REGISTER(LineStripRef, Behaviour) {
    t.field("points", &LineStripRef::points)
        .field("width", &LineStripRef::width)
        .field("color", &LineStripRef::color)
        .field("worldSpace", &LineStripRef::worldSpace)
        .field("loop", &LineStripRef::loop);
}

void LineStripRef::onCreate() {
    // Negated so that NaN, which also fails >=, becomes 0 as well.
    if (!(width >= 0)) {
        fieldError("width", "must not be negative");
        width = 0;
    }
}

} // namespace sb
