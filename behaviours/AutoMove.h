// Constant motion: with a rigid body its velocity is set to `direction` every
// frame (world axes), so a collision slows it for one frame at most; without
// one the object is moved by `direction` per second along its own axes.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RigidBody3D;

class AutoMove : public Behaviour {
public:
    Vec3 direction{0, 0, 1}; // velocity, world units per second

    Ref<RigidBody3D> rb; // own body, if any, taken on the first frame

    // First frame: takes the own body, if any.
    void onStart() override;
    // Every frame: the body's velocity, or one frame's worth of motion.
    void onUpdate() override;
};

} // namespace sb
