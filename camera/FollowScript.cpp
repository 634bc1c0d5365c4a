/*
 * Moves the object towards a followed one, one world axis at a time, and then forces its X into a
 * band. The target is settled once in onStart, either the one set in the scene or a child found by
 * tag, and onUpdate reads it through a reference that may be empty. The band is applied last and
 * on every path, so it overrides whatever the smoothing did.
 */
#include "camera/FollowScript.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace sb {

SB_REGISTER(FollowScript, Behaviour) {
    t.field("XAxis", &FollowScript::XAxis, "follow along world X")
        .field("YAxis", &FollowScript::YAxis, "follow along world Y")
        .field("ZAxis", &FollowScript::ZAxis, "follow along world Z")
        .field("FollowingObject", &FollowScript::FollowingObject, "the followed object; looked up by objTag when empty")
        .field("objTag", &FollowScript::objTag, "tag of the object whose first child is followed")
        .field("XOffset", &FollowScript::XOffset, "added to the followed X")
        .field("YOffset", &FollowScript::YOffset, "added to the followed Y")
        .field("ZOffset", &FollowScript::ZOffset, "added to the followed Z")
        .field("XClamp", &FollowScript::XClamp, atLeast(0), "half-width of the band the own world X is kept in")
        .field("dampening", &FollowScript::dampening, "smoothing time, seconds");
}

void FollowScript::onStart() {
    if (XClamp < 0) fieldError("XClamp", "is negative; the band from -XClamp to XClamp is empty");
    if (FollowingObject) return;
    SceneObject* tagged = scene().findWithTag(objTag);
    // The child count is checked first because child(0) is dereferenced straight away. A tagged
    // object without children leaves the reference empty, which onUpdate reports.
    if (tagged && tagged->transform().childCount() > 0) FollowingObject = &tagged->transform().child(0)->object();
}

void FollowScript::onUpdate() {
    SceneTransform& own = transform();
    if (SceneObject* target = FollowingObject.get()) {
        const Vec3 followed = target->transform().position();
        const bool follow[3] = {XAxis, YAxis, ZAxis};
        const float offset[3] = {XOffset, YOffset, ZOffset};
        const float dt = time().deltaTime;
        for (int axis = 0; axis < 3; ++axis) {
            if (!follow[axis]) continue;
            // The position is read again for each axis because the previous pass has already moved
            // the object; the goal differs from it in this one component.
            Vec3 c = own.position();
            Vec3 goal = c;
            goal[axis] = followed[axis] + offset[axis];
            own.setPosition(dampedApproach(c, goal, velocity, dampening, kUnlimited, dt));
        }
    } else if (XAxis || YAxis || ZAxis) {
        fieldErrorOnce("FollowingObject", "nothing to follow (no object set, and none tagged \"" + objTag +
                                              "\" with a child); the object only keeps its X band");
    }
    Vec3 p = own.position();
    // An XClamp of 3 brings x 4.2 back to 3. The default of 0 pins X to 0, even with XAxis on.
    const float lo = -XClamp, hi = XClamp;
    if (p.x < lo || p.x > hi) {
        p.x = p.x < lo ? lo : hi;
        own.setPosition(p);
    }
}

} // namespace sb
