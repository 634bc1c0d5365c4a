#include "engine/physics/HingeJoint3D.h"

namespace sb {

SB_REGISTER(HingeJoint3D, Joint3D) {
    t.field("axis", &HingeJoint3D::axis)
        .field("useLimits", &HingeJoint3D::useLimits)
        .field("minAngle", &HingeJoint3D::minAngle)
        .field("maxAngle", &HingeJoint3D::maxAngle);
}

} // namespace sb
