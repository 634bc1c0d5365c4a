/*
 * Pushes the object's own rigid body, looked up once at the start, with forces along its facing,
 * after shaping both input axes together as one vector so that a diagonal is no stronger than a
 * straight push.
 */
#include "camera/CameraMove.h"

#include "engine/core/Input.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>

namespace sb {

SB_REGISTER(CameraMove, Behaviour) {
    t.field("m_MovementForce", &CameraMove::m_MovementForce, "force per unit of shaped input, newtons");
}

void CameraMove::onStart() { m_RigidBody = object().getComponent<RigidBody3D>(); }

Vec3 CameraMove::shapeInput(float horizontal, float vertical) {
    Vec3 in{horizontal, 0, vertical};
    const float len = in.length();
    if (len == 0 || !isFinite(len)) return Vec3::zero();
    const float capped = std::min(1.0f, len);
    // Dividing by the uncapped length leaves a pure direction, which the early return protects
    // from a zero length. A deflection of 0.5 gives 0.25.
    return in / len * (capped * capped);
}

void CameraMove::onUpdate() {
    RigidBody3D* body = m_RigidBody.get();
    if (!body) {
        fieldErrorOnce("m_RigidBody", "the object has no RigidBody3D; nothing is pushed");
        return;
    }
    const Vec3 in = shapeInput(input().axis("Horizontal"), input().axis("Vertical"));
    body->addForce(transform().forward() * (in.z * m_MovementForce), Push::Force);
    body->addForce(transform().right() * (in.x * m_MovementForce), Push::Force);
}

} // namespace sb
