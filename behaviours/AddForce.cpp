/*
 * Polls the V key each frame and looks the rigid body up at the press itself, so a body added or
 * removed during play is taken into account.
 */
#include "behaviours/AddForce.h"

#include "engine/core/Input.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(AddForce, Behaviour) { t.field("force", &AddForce::force, "impulse applied on the V key, world axes"); }

void AddForce::onUpdate() {
    if (!input().keyDown("V")) return;
    RigidBody3D* body = object().getComponent<RigidBody3D>();
    if (!body) {
        fieldErrorOnce("RigidBody3D", "the object has no rigid body to push");
        return;
    }
    body->addForce(force, Push::Impulse);
}

} // namespace sb
