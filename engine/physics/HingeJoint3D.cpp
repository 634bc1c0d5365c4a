/*
 * Registers the hinge's fields together with a check that returns the reason its settings cannot
 * work, or an empty text.
 */
#include "engine/physics/HingeJoint3D.h"

#include <cmath>
#include <string>

namespace sb {

namespace {

// Why the axis or the limits cannot work, or "".
std::string checkHinge(const HingeJoint3D& h) {
    // Written as a negated comparison so that a NaN axis is refused as well.
    if (!(h.axis.sqrLength() > 1e-12f)) return "axis must not be zero";
    if (!h.useLimits) return "";
    // Equal limits pass, so 30..30 is accepted, while 40..30 is refused. With useLimits off the
    // angles are not looked at.
    if (!std::isfinite(h.minAngle) || !std::isfinite(h.maxAngle) || h.minAngle > h.maxAngle || h.minAngle < -180 ||
        h.maxAngle > 180)
        return "limits " + std::to_string(h.minAngle) + ".." + std::to_string(h.maxAngle) +
               " must be an ordered range within -180..180 degrees";
    return "";
}

} // namespace

SB_REGISTER(HingeJoint3D, Joint3D) {
    t.field("axis", &HingeJoint3D::axis, "own object's local space")
        .field("useLimits", &HingeJoint3D::useLimits, "hold the angle within minAngle..maxAngle")
        .field("minAngle", &HingeJoint3D::minAngle, "degrees, with useLimits")
        .field("maxAngle", &HingeJoint3D::maxAngle, "degrees, with useLimits")
        .check(&checkHinge);
}

} // namespace sb
