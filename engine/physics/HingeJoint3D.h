// Ties the two anchors together and lets the bodies turn only about `axis`.
#pragma once

#include "engine/physics/Joint3D.h"

namespace sb {

class HingeJoint3D : public Joint3D {
public:
    Vec3 axis{1, 0, 0}; // own object's local space
    bool useLimits = false;
    float minAngle = -90; // degrees, with useLimits
    float maxAngle = 90;  // degrees, with useLimits

    Kind kind() const override { return Kind::Hinge; }
};

} // namespace sb
