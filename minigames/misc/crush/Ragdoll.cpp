/*
 * Switches a character between inert and physical by writing one value to its active bodies and
 * its opposite state to none of them. Both ops and onStart go through `set`, which collects the
 * components afresh on each call, so parts added or enabled since the last switch are included.
 * Former settings are not remembered: a collider that was solid or a trigger before simply takes
 * the new value.
 */
#include "minigames/misc/crush/Ragdoll.h"

#include "engine/physics/Collider3D.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Ragdoll, Behaviour) {
    t.field("root", &Ragdoll::root, "root of the character whose bodies and colliders are switched")
        .op("ActivateRagdoll", &Ragdoll::ActivateRagdoll)
        .op("DeactivateRagdoll", &Ragdoll::DeactivateRagdoll);
}

void Ragdoll::onStart() { DeactivateRagdoll(); }

void Ragdoll::ActivateRagdoll() { set(true); }

void Ragdoll::DeactivateRagdoll() { set(false); }

void Ragdoll::set(bool ragdoll) {
    SceneObject* r = root.get();
    if (!r) {
        fieldErrorOnce("root", "no root object: nothing is switched");
        return;
    }
    // Only what is active now: an inactive part keeps its own setting.
    bodies_.clear();
    r->getComponentsInChildren<RigidBody3D>(bodies_);
    // Bodies come before colliders, so on activation they are already dynamic when the colliders
    // turn solid.
    for (RigidBody3D* b : bodies_)
        if (b->isEnabledAndVisible()) b->setKinematic(!ragdoll);
    colliders_.clear();
    r->getComponentsInChildren<Collider3D>(colliders_);
    for (Collider3D* c : colliders_)
        if (c->isEnabledAndVisible()) c->setTrigger(!ragdoll);
}

} // namespace sb
