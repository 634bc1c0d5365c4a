// Spins its object about a world axis through a pivot, by a fixed angle per
// frame: the spin speed follows the frame rate.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RotateAroundPoint : public Behaviour {
public:
    float turnRate = 1;        // degrees per frame
    Vec3 dir{0, 1, 0};         // rotation axis, world space
    Ref<SceneTransform> point; // pivot

    // Every frame: one turn of turnRate degrees about the pivot.
    void onUpdate() override;
};

} // namespace sb
