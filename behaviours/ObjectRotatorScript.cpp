/*
 * Turns the object about a collider's centre at each physics step, or holds still and reports why
 * when the axis or the collider is unusable.
 */
#include "behaviours/ObjectRotatorScript.h"

#include "engine/physics/Collider3D.h"

namespace sb {

SB_REGISTER(ObjectRotatorScript, Behaviour) {
    t.field("turnRate", &ObjectRotatorScript::turnRate, "degrees per physics step")
        .field("dir", &ObjectRotatorScript::dir, "rotation axis, world space");
}

void ObjectRotatorScript::onPhysicsStep() {
    if (dir.sqrLength() < 1e-10f) {
        fieldErrorOnce("dir", "the rotation axis is zero; the object does not turn");
        return;
    }
    const Collider3D* collider = object().getComponentInChildren<Collider3D>();
    if (!collider) {
        fieldErrorOnce("collider", "no collider on the object or below it to turn about; the object does not turn");
        return;
    }
    // The bounds centre may lie away from the object's origin, in which case this moves the object
    // as well as turning it.
    transform().rotateAround(collider->boundsCenter(), dir, turnRate);
}

} // namespace sb
