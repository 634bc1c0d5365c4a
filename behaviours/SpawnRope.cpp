/*
 * Serves one-shot requests from onUpdate and builds the whole rope within one Spawn call. Parts
 * are linked through their names: each is named after the number of live children under the
 * parent, and the next one looks its predecessor up by that number. Both helpers skip objects
 * being destroyed, so a reset and a spawn in the same frame do not mix old parts with new.
 */
#include "behaviours/SpawnRope.h"

#include "engine/core/Scene.h"
#include "engine/physics/Joint3D.h"
#include "engine/physics/RigidBody3D.h"

#include <cmath>
#include <string>

namespace sb {

SB_REGISTER(SpawnRope, Behaviour) {
    t.field("partPrefab", &SpawnRope::partPrefab, "template of one part: a RigidBody3D and a joint on its root")
        .field("parentObject", &SpawnRope::parentObject, "parent of the parts")
        .field("length", &SpawnRope::length, "rope length, world units")
        .field("partDistance", &SpawnRope::partDistance, above(0), "length of one part, world units")
        .field("reset", &SpawnRope::reset, "request: destroy every object tagged \"Rope\"")
        .field("spawn", &SpawnRope::spawn, "request: build a rope")
        .field("snapFirt", &SpawnRope::snapFirt, "freeze the first part on all six axes")
        .field("snapLast", &SpawnRope::snapLast, "freeze the last part on all six axes")
        .op("Spawn", &SpawnRope::Spawn);
}

namespace {
// Children already on their way out (a reset in this same frame) are not counted:
// destroys wait for the end of the frame, and the names must start again from 1.
int liveChildCount(const SceneTransform& parent) {
    int n = 0;
    for (const SceneTransform* c : parent.children()) n += c->object().isBeingDestroyed() ? 0 : 1;
    return n;
}

RigidBody3D* bodyOfChild(const SceneTransform& parent, int nameNumber) {
    const std::string name = std::to_string(nameNumber);
    for (SceneTransform* c : parent.children())
        if (c->object().name == name && !c->object().isBeingDestroyed()) return c->object().getComponent<RigidBody3D>();
    return nullptr;
}

void freeze(RigidBody3D* body) {
    // Accepts null, so the result of a failed lookup can be passed straight in.
    if (body) body->setConstraints(FreezeAll);
}
} // namespace

void SpawnRope::onUpdate() {
    if (reset) {
        reset = false;
        // Searches the whole scene, not just parentObject, so tagged objects elsewhere go too.
        for (SceneObject* o : scene().findAllWithTag("Rope")) scene().destroy(o);
    }
    if (spawn) {
        // Cleared even if Spawn then refuses, so a bad field is reported once per request, not
        // every frame.
        spawn = false;
        Spawn();
    }
}

void SpawnRope::Spawn() {
    const SceneObject* prefab = partPrefab.get();
    SceneObject* parent = parentObject.get();
    if (!prefab) return fieldError("partPrefab", "no part template is set; no rope is built");
    if (!prefab->getComponent<RigidBody3D>() || !prefab->getComponent<Joint3D>())
        return fieldError("partPrefab",
                          "the part template needs a RigidBody3D and a joint on its root; no rope is built");
    if (!parent) return fieldError("parentObject", "no parent for the parts is set; no rope is built");
    // The negated test catches NaN, and isFinite rejects infinity.
    if (!(partDistance > 0) || !isFinite(partDistance))
        return fieldError("partDistance", "must be a positive number; no rope is built");
    // Length 1 with parts of 0.21 gives 4.76, so 4 parts. The value stays a float until the limit
    // is checked, because converting one too large for int is undefined.
    const float parts = std::trunc(float(length) / partDistance);
    if (parts > float(kMaxParts))
        return fieldError("partDistance",
                          "gives more than " + std::to_string(kMaxParts) + " parts for this length; no rope is built");
    const int count = int(parts);

    SceneTransform& under = parent->transform();
    for (int k = 1; k <= count; ++k) {
        const Vec3 at = transform().position();
        SceneObject* part =
            scene().instantiate(*prefab, {at.x, at.y * partDistance * float(k), at.z}, Quat::identity(), &under);
        part->transform().setEulerAngles({180, 0, 0});
        // The part is already a child of the parent here and counts itself: under an empty parent
        // the first becomes "1".
        part->name = std::to_string(liveChildCount(under));
        Joint3D* joint = part->getComponent<Joint3D>();
        if (k == 1) {
            // Off at once, so no physics step ties the rope's head to the world; gone at the end of the frame.
            joint->setEnabled(false);
            scene().destroy(joint);
            if (snapFirt) freeze(part->getComponent<RigidBody3D>());
        } else {
            // The count includes this part, so one less is the name of the part before it: "3"
            // connects to "2".
            joint->setConnectedBody(bodyOfChild(under, liveChildCount(under) - 1));
        }
    }
    // Once parts are built, the live count is also the name of the last one.
    if (snapLast) freeze(bodyOfChild(under, liveChildCount(under)));
}

} // namespace sb
