// Ties the two anchors together; the bodies turn freely about that point, or,
// with `useLimits`, within a cone about `twistAxis` (swing) and a range of turn
// about that axis (twist), as a shoulder or a hip does. Both limits are measured
// from the pose the two bodies have when the joint is made.
#pragma once

#include "engine/physics/Joint3D.h"

namespace sb {

class BallJoint3D : public Joint3D {
public:
    bool useLimits = false;  // hold the swing and the twist within the limits below
    Vec3 twistAxis{0, 1, 0}; // own object's local space; the bone's length direction
    float swingLimit = 45;   // degrees, half-angle of the cone the axis may swing in (1..180)
    float twistLimit = 30;   // degrees, either way about the axis (0..180)

    Kind kind() const override { return Kind::Ball; }
};

} // namespace sb
