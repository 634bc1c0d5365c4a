/*
 * Takes the body once at the start, then tests it every frame; the bodiless step is scaled by
 * deltaTime to keep speed independent of frame rate.
 */
#include "behaviours/AutoMove.h"

#include "engine/core/Time.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(AutoMove, Behaviour) { t.field("direction", &AutoMove::direction, "velocity, world units per second"); }

void AutoMove::onStart() { rb = object().getComponent<RigidBody3D>(); }

void AutoMove::onUpdate() {
    if (RigidBody3D* body = rb.get()) body->setVelocity(direction);
    else transform().translate(direction * time().deltaTime, false);
}

} // namespace sb
