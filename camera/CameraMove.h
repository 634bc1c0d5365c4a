// Pushes its object's rigid body with the "Horizontal" and "Vertical" input axes,
// relative to its own facing. Small deflections push much less than in proportion:
// the input's length is capped at 1 and then squared.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RigidBody3D;

class CameraMove : public Behaviour {
public:
    // Scene data, in registration order.
    float m_MovementForce = 0; // force per unit of shaped input, newtons

    // Run-time state (not scene data).
    Ref<RigidBody3D> m_RigidBody; // own body, taken on the first frame

    // First frame: takes the own body.
    void onStart() override;
    // Every frame: two continuous forces for the next physics step, forward then right.
    void onUpdate() override;

    // The shaped input: same direction as (h, 0, v), length min(1, |in|)².
    static Vec3 shapeInput(float horizontal, float vertical);
};

} // namespace sb
