/*
 * Registers the text's scene fields and checks its size on creation.
 */
#include "engine/render/WorldTextRef.h"

namespace sb {

SB_REGISTER(WorldTextRef, Behaviour) {
    t.field("text", &WorldTextRef::text)
        .field("size", &WorldTextRef::size)
        .field("color", &WorldTextRef::color)
        .field("bold", &WorldTextRef::bold)
        .field("offset", &WorldTextRef::offset);
}

void WorldTextRef::onCreate() {
    // Written as a negation so that NaN is also reset to 0.
    if (!(size >= 0)) {
        fieldError("size", "must not be negative");
        size = 0;
    }
}

} // namespace sb
