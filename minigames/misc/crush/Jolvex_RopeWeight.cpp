#include "minigames/misc/crush/Jolvex_RopeWeight.h"

#include "engine/physics/Joint3D.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Jolvex_RopeWeight, Behaviour) { t.field("rope", &Jolvex_RopeWeight::rope); }

void Jolvex_RopeWeight::onStart() {
    joint_ = object().getComponent<Joint3D>();
    if (!joint_) fieldError("joint", "the weight has no joint to hang on the rope");
    if (!rope) fieldError("rope", "no rope is set: the weight hangs on nothing");
}

void Jolvex_RopeWeight::onUpdate() {
    if (hung) return;
    Joint3D* joint = joint_.get();
    SceneObject* r = rope.get();
    if (!joint || !r) return;
    SceneTransform* first = r->transform().find("1");
    if (!first || first->object().isBeingDestroyed()) return;
    if (RigidBody3D* body = first->object().getComponent<RigidBody3D>()) {
        joint->setConnectedBody(body);
        hung = true;
    }
}

} // namespace sb
