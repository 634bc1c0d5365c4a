// Ties the two anchors together; the bodies turn freely about that point.
#pragma once

#include "engine/physics/Joint3D.h"

namespace sb {

class BallJoint3D : public Joint3D {
public:
    Kind kind() const override { return Kind::Ball; }
};

} // namespace sb
