/*
 * Gathers a character's bodies and its RagdollBlender at start, then passes on and off requests to
 * the blender. isRagged is the state both requests share: each one returns early when it would
 * change nothing, and Moxa_Player reads it before asking for a ragdoll.
 */
#include "minigames/misc/bomb/Moxa_Ragdoll.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Input.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/ragdoll/RagdollBlender.h"

namespace sb {

SB_REGISTER(Moxa_Ragdoll, Behaviour) {
    t.field("isRagged", &Moxa_Ragdoll::isRagged, "true while the character is a ragdoll")
        .op("EnableRagdoll", &Moxa_Ragdoll::EnableRagdoll)
        .op("DisableRagdoll", &Moxa_Ragdoll::DisableRagdoll);
}

void Moxa_Ragdoll::onStart() {
    anim = Ref<AnimController>(object().getComponentInChildren<AnimController>());
    std::vector<RigidBody3D*> bodies;
    // The search starts at the children, so a body on the character's own object is not collected.
    // Results from successive children must add up in one list.
    for (SceneTransform* c : transform().children()) c->object().getComponentsInChildren<RigidBody3D>(bodies);
    rbs.clear();
    rbs.reserve(bodies.size());
    for (RigidBody3D* rb : bodies) rbs.emplace_back(rb);
    blender_ = Ref<RagdollBlender>(object().getComponent<RagdollBlender>());
}

bool Moxa_Ragdoll::usable() {
    // Before onStart has run both are empty, so an early request is refused too.
    if (blender_ && !rbs.empty()) return true;
    // Said once: a character that cannot fall is skipped by every blast after this.
    if (rbs.empty()) fieldErrorOnce("rbs", "the character has no bodies below it; it is skipped");
    else fieldErrorOnce("RagdollBlender", "no RagdollBlender on the character; it is skipped");
    return false;
}

void Moxa_Ragdoll::onUpdate() {
    if (input().keyDown("Space")) EnableRagdoll();
    if (input().keyDown("V")) DisableRagdoll();
}

void Moxa_Ragdoll::EnableRagdoll() {
    // A refused request leaves isRagged false, so the flag stays in step with the blender.
    if (isRagged || !usable()) return;
    isRagged = true;
    blender_->setRagdoll(true);
}

void Moxa_Ragdoll::DisableRagdoll() {
    if (!isRagged || !usable()) return;
    isRagged = false;
    blender_->setRagdoll(false);
}

} // namespace sb
