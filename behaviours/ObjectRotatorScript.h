// Spins its object about a world axis through the centre of the world bounds of
// the first collider on the object or below it (looked up at every step), by a
// fixed angle per physics step.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ObjectRotatorScript : public Behaviour {
public:
    float turnRate = 1; // degrees per physics step
    Vec3 dir{0, 1, 0};  // rotation axis, world space

    // Every physics step: one turn of turnRate degrees.
    void onPhysicsStep() override;
};

} // namespace sb
