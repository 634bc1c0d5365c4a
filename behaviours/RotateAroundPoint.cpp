/*
 * Turns the object once per frame about the pivot's current position, so a moving pivot is
 * followed, after checking pivot and axis.
 */
#include "behaviours/RotateAroundPoint.h"

namespace sb {

SB_REGISTER(RotateAroundPoint, Behaviour) {
    t.field("turnRate", &RotateAroundPoint::turnRate, "degrees per frame")
        .field("dir", &RotateAroundPoint::dir, "rotation axis, world space")
        .field("point", &RotateAroundPoint::point, "pivot");
}

void RotateAroundPoint::onUpdate() {
    const SceneTransform* pivot = point.get();
    if (!pivot) {
        fieldErrorOnce("point", "no pivot is set; the object does not turn");
        return;
    }
    if (dir.sqrLength() < 1e-10f) {
        fieldErrorOnce("dir", "the rotation axis is zero; the object does not turn");
        return;
    }
    // No frame time enters: turnRate 1 gives 60 degrees a second at 60 frames per second, 30 at
    // 30.
    transform().rotateAround(pivot->position(), dir, turnRate);
}

} // namespace sb
