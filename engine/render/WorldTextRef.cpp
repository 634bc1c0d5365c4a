/*
 * Registers the scene fields of a world text and checks its size on creation;
 * RenderSystem::visit() adds it to the frame.
 */
#include "engine/render/WorldTextRef.h"

namespace sb {

SB_REGISTER(WorldTextRef, Behaviour) {
    t.field("text", &WorldTextRef::text, "UTF-8")
        .field("size", &WorldTextRef::size, "em height, world units")
        .field("color", &WorldTextRef::color, "colour of the letters")
        .field("bold", &WorldTextRef::bold, "drawn in the bold face")
        .field("offset", &WorldTextRef::offset, "added to the object's world position, world units");
}

void WorldTextRef::onCreate() {
    // The negated test also catches NaN, while 0 passes and draws nothing.
    if (!(size >= 0)) {
        fieldError("size", "must not be negative");
        size = 0;
    }
}

} // namespace sb
