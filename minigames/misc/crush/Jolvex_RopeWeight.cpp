/*
 * Hangs a weight on a rope part that appears at run time and lets it be pushed. onStart finds the
 * joint and body, then onUpdate searches the rope's children each frame until a part named endPart
 * with a body can be connected. Swing does nothing before that connection is made, since it
 * depends on `hung`.
 */
#include "minigames/misc/crush/Jolvex_RopeWeight.h"

#include "engine/physics/Joint3D.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Jolvex_RopeWeight, Behaviour) {
    t.field("rope", &Jolvex_RopeWeight::rope, "parent of the rope's parts")
        .field("endPart", &Jolvex_RopeWeight::endPart, "name of the part it hangs on (SpawnRope names parts 1, 2, ...)")
        .field("push", &Jolvex_RopeWeight::push, "velocity change of a swing, world units per second")
        .field("stillSpeed", &Jolvex_RopeWeight::stillSpeed,
               "a swing starts only below this speed, world units per second")
        .op("Swing", &Jolvex_RopeWeight::Swing);
}

void Jolvex_RopeWeight::onStart() {
    joint_ = object().getComponent<Joint3D>();
    body_ = object().getComponent<RigidBody3D>();
    if (!joint_) fieldError("joint", "the weight has no joint to hang on the rope");
    if (!body_) fieldError("body", "the weight has no RigidBody3D: it cannot swing");
    if (!rope) fieldError("rope", "no rope is set: the weight hangs on nothing");
}

void Jolvex_RopeWeight::onUpdate() {
    if (hung) return;
    Joint3D* joint = joint_.get();
    SceneObject* r = rope.get();
    if (!joint || !r) return;
    for (SceneTransform* c : r->transform().children()) {
        SceneObject& part = c->object();
        // A part on its way out may still carry the name, so the search goes on to a living one.
        if (part.name != endPart || part.isBeingDestroyed()) continue;
        if (RigidBody3D* body = part.getComponent<RigidBody3D>()) {
            joint->setConnectedBody(body);
            hung = true;
        }
        // A matching part without a body also ends this frame's search; `hung` stays false and the
        // next frame tries again.
        return;
    }
}

void Jolvex_RopeWeight::Swing() {
    RigidBody3D* body = body_.get();
    // The speed has to be strictly below stillSpeed, so a value of 0 blocks every swing. With the
    // defaults, a push of 4 from rest exceeds the limit of 1, and repeated calls do not pile up.
    if (!body || !hung || body->isKinematic || body->velocity().length() >= stillSpeed) return;
    body->addForce(push, Push::Velocity);
}

} // namespace sb
