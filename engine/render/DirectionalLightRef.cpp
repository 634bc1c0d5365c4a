/*
 * Registers the light's scene fields and corrects its intensity on creation.
 */
#include "engine/render/DirectionalLightRef.h"

namespace sb {

SB_REGISTER(DirectionalLightRef, Behaviour) {
    t.field("color", &DirectionalLightRef::color, "colour of the light")
        .field("intensity", &DirectionalLightRef::intensity, "multiplies the colour")
        .field("ambient", &DirectionalLightRef::ambient, "added to every lit surface, times its colour");
}

void DirectionalLightRef::onCreate() {
    // Negated so that NaN, which fails the comparison, is replaced by 0 as well.
    if (!(intensity >= 0)) {
        fieldError("intensity", "must not be negative");
        intensity = 0;
    }
}

} // namespace sb
