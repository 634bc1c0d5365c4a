/*
 * Compares world heights every frame, for the own object or for the visible ones of a tag, and
 * keeps a list of those reported so that none raises onFell twice.
 */
#include "behaviours/FallDetector.h"

#include "engine/core/Scene.h"

namespace sb {

SB_REGISTER(FallDetector, Behaviour) {
    t.field("tag", &FallDetector::tag, "watch every object of this exact tag; empty: this object")
        .field("minHeight", &FallDetector::minHeight, "world Y below which an object has fallen")
        .field("onFell", &FallDetector::onFell, "the object that fell");
}

void FallDetector::check(SceneObject& o) {
    if (o.isBeingDestroyed() || o.transform().position().y >= minHeight) return;
    for (auto& r : fallen_)
        if (r.get() == &o) return;
    // Listed before the event is raised, so a handler that leads back here finds the object
    // already reported.
    fallen_.emplace_back(&o);
    onFell.invoke(&o);
}

void FallDetector::onUpdate() {
    if (tag.empty()) {
        check(object());
        return;
    }
    // Walks the scene without building a list, so a steady frame allocates nothing.
    scene().forEachObject(
        [this](SceneObject& o) {
            if (o.tag == tag && o.isVisible()) check(o);
        },
        false);
}

} // namespace sb
