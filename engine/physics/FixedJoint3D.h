// Holds the two bodies in the relative pose they had when the joint was made.
#pragma once

#include "engine/physics/Joint3D.h"

namespace sb {

class FixedJoint3D : public Joint3D {
public:
    Kind kind() const override { return Kind::Fixed; }
};

} // namespace sb
