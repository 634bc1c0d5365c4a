/*
 * Points the physics engine's gravity along the line between two markers each frame and, on a
 * pointer press no interface element took, writes stored end placements to a list of objects. The
 * two jobs are independent, except that a placement written by a press is in force before gravity
 * is worked out in the same frame. Each keeps its own record of faults already logged, so a
 * lasting one does not fill the log.
 */
#include "minigames/misc/gravity/Wemo_PhysicsController.h"

#include "engine/core/Engine.h"

#include <cmath>

namespace sb {

SB_REGISTER(Wemo_PhysicsController, Behaviour) {
    t.field("sceneObjects", &Wemo_PhysicsController::sceneObjects, "objects moved on a tap")
        .field("gPointA", &Wemo_PhysicsController::gPointA, "gravity marker A (tail)")
        .required()
        .field("gPointB", &Wemo_PhysicsController::gPointB, "gravity marker B (head)")
        .required()
        .field("gravityForce", &Wemo_PhysicsController::gravityForce, "strength of gravity, units/s²")
        .op("ApplyEndPlacements", &Wemo_PhysicsController::ApplyEndPlacements);
}

void Wemo_PhysicsController::onUpdate() {
    // Runs ahead of updateGravity(), so a marker that is itself moved by the tap turns gravity in
    // this frame, not the next.
    if (input().pointerDown() && !input().pointerCaptured()) ApplyEndPlacements();
    updateGravity();
}

void Wemo_PhysicsController::ApplyEndPlacements() {
    // One flag per entry, matched by index; growing the list keeps the earlier flags and starts
    // the new ones at false.
    reportedEntries_.resize(sceneObjects.size());
    for (size_t i = 0; i < sceneObjects.size(); ++i) {
        const WemoObjects& e = sceneObjects[i];
        // Comes before the object lookup, so an entry with nothing in use may have no object
        // without being reported.
        if (!e.positions.inUse && !e.rotations.inUse && !e.scales.inUse) continue;
        SceneObject* o = e.obj.get();
        if (!o) {
            if (!reportedEntries_[i])
                fieldError("sceneObjects/" + std::to_string(i) + "/obj", "no object to move; the entry is skipped");
            reportedEntries_[i] = true;
            continue;
        }
        SceneTransform& t = o->transform();
        if (e.positions.inUse) t.setLocalPosition(e.positions.endVector);
        if (e.rotations.inUse) t.setLocalEulerAngles(e.rotations.endVector);
        if (e.scales.inUse) t.setLocalScale(e.scales.endVector);
    }
}

void Wemo_PhysicsController::updateGravity() {
    const SceneTransform* a = gPointA.get();
    const SceneTransform* b = gPointB.get();
    const char* field = nullptr;
    const char* reason = nullptr;
    Vec3 d;
    if (!a || !b) {
        field = a ? "gPointB" : "gPointA";
        reason = "no gravity marker; gravity is left as it is";
    } else {
        d = b->position() - a->position();
        // The test below is written as !(length > 1e-6f) so that a NaN length fails it too; the
        // division is reached only with a usable length.
        const float length = d.length();
        if (!std::isfinite(gravityForce)) {
            field = "gravityForce";
            reason = "the strength is not finite; gravity keeps its last value";
        } else if (!(length > 1e-6f) || !std::isfinite(length)) {
            field = "gPointB";
            reason = "the gravity markers coincide (no direction); gravity keeps its last value";
        } else {
            // Scales the direction to the wanted strength, whatever the marker distance: A (0, 0,
            // 0), B (0, -4, 0) and a force of 20 give a factor of 5 and gravity (0, -20, 0).
            d = d * (gravityForce / length);
        }
    }
    if (field) {
        if (reason != reportedGravity_) fieldError(field, reason);
        reportedGravity_ = reason;
        return;
    }
    // Forgets the last problem, so the same one is logged again if it returns after a good frame.
    reportedGravity_ = nullptr;
    engine().physics().gravity = d;
}

} // namespace sb
