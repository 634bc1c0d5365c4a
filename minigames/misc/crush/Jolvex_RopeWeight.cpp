#include "minigames/misc/crush/Jolvex_RopeWeight.h"

#include "engine/physics/Joint3D.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Jolvex_RopeWeight, Behaviour) {
    t.field("rope", &Jolvex_RopeWeight::rope)
        .field("endPart", &Jolvex_RopeWeight::endPart)
        .field("push", &Jolvex_RopeWeight::push)
        .field("stillSpeed", &Jolvex_RopeWeight::stillSpeed)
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
        if (part.name != endPart || part.isBeingDestroyed()) continue;
        if (RigidBody3D* body = part.getComponent<RigidBody3D>()) {
            joint->setConnectedBody(body);
            hung = true;
        }
        return;
    }
}

void Jolvex_RopeWeight::Swing() {
    RigidBody3D* body = body_.get();
    if (!body || !hung || body->isKinematic || body->velocity().length() >= stillSpeed) return;
    body->addForce(push, Push::Velocity);
}

} // namespace sb
