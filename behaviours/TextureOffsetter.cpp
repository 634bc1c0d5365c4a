/*
 * Turns the scroll speeds and the frame time into one step per frame and applies it to each
 * material, either replacing the offset or adding to it and wrapping the sum.
 */
#include "behaviours/TextureOffsetter.h"

#include "engine/core/Time.h"
#include "engine/render/RendererRef.h"

#include <cmath>

namespace sb {

SB_REGISTER(TextureOffsetter, Behaviour) {
    t.field("scrollX", &TextureOffsetter::scrollX, "horizontal scroll, texture widths per second")
        .field("scrollY", &TextureOffsetter::scrollY, "vertical scroll, texture heights per second")
        .field("accumulate", &TextureOffsetter::accumulate,
               "add each frame's offset to the last instead of setting it");
}

namespace {
// Into [0, 1): a texture repeats, so only the fraction shows.
float wrap01(float v) {
    // floor rounds downwards, so backward scrolling wraps too: -0.25 becomes 0.75.
    const float f = v - std::floor(v);
    // For a tiny negative v the subtraction can round to exactly 1, which is outside the range.
    return f < 1 ? f : 0;
}
} // namespace

void TextureOffsetter::onUpdate() {
    RendererRef* renderer = object().getComponent<RendererRef>();
    if (!renderer) {
        fieldErrorOnce("renderer", "the object has no RendererRef whose texture could scroll");
        return;
    }
    const float dt = time().deltaTime;
    const Vec2 step{dt * scrollX, dt * scrollY};
    // Once added to an accumulated offset, a NaN or infinity would never leave it, so such a frame
    // is skipped.
    if (!isFinite(step.x) || !isFinite(step.y)) return;
    for (int i = 0; i < renderer->materialCount(); ++i) {
        MaterialRef* m = renderer->material(i); // the own copy, made on the first frame
        if (!m) continue;
        if (!accumulate) {
            m->mainTextureOffset = step;
            continue;
        }
        const Vec2 o = m->mainTextureOffset + step;
        m->mainTextureOffset = {wrap01(o.x), wrap01(o.y)};
    }
}

} // namespace sb
