/*
 * Checks the list, then the renderer and its material, and writes one random colour once.
 */
#include "behaviours/RandomColor.h"

#include "engine/core/Engine.h"
#include "engine/render/RendererRef.h"

namespace sb {

SB_REGISTER(RandomColor, Behaviour) { t.field("colors", &RandomColor::colors, "colours to choose from"); }

void RandomColor::onStart() {
    if (colors.empty()) {
        fieldError("colors", "the list is empty; the object keeps its colour");
        return;
    }
    RendererRef* renderer = object().getComponent<RendererRef>();
    MaterialRef* material = renderer ? renderer->material(0) : nullptr;
    if (!material) {
        fieldError("colors", "the object has no RendererRef with a material to colour");
        return;
    }
    // The result is used directly as an index, so the upper bound has to be exclusive: three
    // colours give 0, 1 or 2.
    const int k = engine().random().range(0, int(colors.size()));
    material->setColor("_BaseColor", colors[size_t(k)]);
}

} // namespace sb
