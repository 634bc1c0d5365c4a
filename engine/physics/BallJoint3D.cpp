/*
 * Registers the ball joint's scene fields together with a check that gathers each limit that
 * cannot work into one message, joined by semicolons.
 */
#include "engine/physics/BallJoint3D.h"

#include <cmath>
#include <string>

namespace sb {

namespace {

// Why the limits cannot work, or "".
std::string checkBallJoint(const BallJoint3D& j) {
    std::string why;
    auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    // Limits that are switched off are not judged, so out-of-range values may stay in the data.
    if (!j.useLimits) return why;
    auto within = [&](const char* field, float v, float lo, float hi) {
        // Both ends are allowed: a swing of 180 passes, 0.5 does not. NaN and infinity fail too.
        if (std::isfinite(v) && v >= lo && v <= hi) return;
        add(std::string(field) + " " + std::to_string(v) + " is outside " + std::to_string(int(lo)) + ".." +
            std::to_string(int(hi)) + " degrees");
    };
    within("swingLimit", j.swingLimit, 1, 180);
    within("twistLimit", j.twistLimit, 0, 180);
    // The negated comparison also catches a NaN axis.
    if (!(j.twistAxis.sqrLength() > 1e-12f)) add("twistAxis must not be zero");
    return why;
}

} // namespace

SB_REGISTER(BallJoint3D, Joint3D) {
    t.field("useLimits", &BallJoint3D::useLimits, "hold the swing and the twist within the limits below")
        .field("twistAxis", &BallJoint3D::twistAxis, "own object's local space; the bone's length direction")
        .field("swingLimit", &BallJoint3D::swingLimit, "degrees, half-angle of the cone the axis may swing in (1..180)")
        .field("twistLimit", &BallJoint3D::twistLimit, "degrees, either way about the axis (0..180)")
        .check(&checkBallJoint);
}

} // namespace sb
