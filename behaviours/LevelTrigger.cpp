/*
 * Filters trigger calls by tag and passes the other collider's object on through onEnter and
 * onExit; onStart only reports a collider that is absent or not a trigger.
 */
#include "behaviours/LevelTrigger.h"

#include "engine/physics/Collider3D.h"

namespace sb {

SB_REGISTER(LevelTrigger, Behaviour) {
    t.field("tag", &LevelTrigger::tag, "exact tag of the objects that count; empty: any object")
        .field("oncePerObject", &LevelTrigger::oncePerObject,
               "an object that leaves and comes back is not reported again")
        .field("onEnter", &LevelTrigger::onEnter, "the entering object")
        .field("onExit", &LevelTrigger::onExit, "the leaving object");
}

void LevelTrigger::onStart() {
    Collider3D* c = object().getComponent<Collider3D>();
    if (!c) fieldError("collider", "the object has no collider: nothing can enter the zone");
    else if (!c->isTrigger)
        fieldError("collider", "the object's collider is not a trigger: nothing can enter the zone");
}

bool LevelTrigger::counts(const SceneObject& o) const { return tag.empty() || o.tag == tag; }

void LevelTrigger::onTriggerEnter(Collider3D& other) {
    SceneObject& o = other.object();
    if (!counts(o)) return;
    if (oncePerObject) {
        // Compares by identity, not by name or tag. Entries are not removed on exit, which is what
        // keeps a returning object silent.
        for (auto& r : entered_)
            if (r.get() == &o) return;
        entered_.emplace_back(&o);
    }
    onEnter.invoke(&o);
}

void LevelTrigger::onTriggerExit(Collider3D& other) {
    SceneObject& o = other.object();
    // oncePerObject does not apply here: an object that passes through twice raises onEnter once
    // and onExit twice.
    if (counts(o)) onExit.invoke(&o);
}

} // namespace sb
