/*
 * Drags a target by an offset fixed at the press: the press stores the own object's screen depth
 * and its distance from the pointer's world point, and follow() adds that distance to the
 * pointer's current world point. Whether a body was found decides if follow() runs per frame or
 * per physics step, while position reads and writes go to the body only when it is in a physics
 * world. Release, switching off and PutBack all end the hold through endHold(), and only release
 * can raise a flick.
 */
#include "controls/GrabObjectToMove.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(GrabObjectToMove, Behaviour) {
    t.field("xAxis", &GrabObjectToMove::xAxis, "follow the pointer along world X")
        .field("yAxis", &GrabObjectToMove::yAxis, "follow the pointer along world Y")
        .field("zAxis", &GrabObjectToMove::zAxis, "follow the pointer along world Z")
        .field("sensitivity", &GrabObjectToMove::sensitivity, "factor on the pointer's screen coordinates")
        .field("isDragged", &GrabObjectToMove::isDragged, "true from the press on the object to the release")
        .field("target", &GrabObjectToMove::target, "what is moved; empty: the own transform (written back)")
        .field("clampXPos", &GrabObjectToMove::clampXPos, "keep the target's world X within clampXMin..clampXMax")
        .field("clampYPos", &GrabObjectToMove::clampYPos, "the same for Y")
        .field("clampZPos", &GrabObjectToMove::clampZPos, "the same for Z")
        .field("clampXMin", &GrabObjectToMove::clampXMin, "lower bound of world X")
        .field("clampYMin", &GrabObjectToMove::clampYMin, "lower bound of world Y")
        .field("clampZMin", &GrabObjectToMove::clampZMin, "lower bound of world Z")
        .field("clampXMax", &GrabObjectToMove::clampXMax, "upper bound of world X")
        .field("clampYMax", &GrabObjectToMove::clampYMax, "upper bound of world Y")
        .field("clampZMax", &GrabObjectToMove::clampZMax, "upper bound of world Z")
        .field("scaleColliderOnDrag", &GrabObjectToMove::scaleColliderOnDrag,
               "give the own box collider another size while held")
        .field("onDragColliderScale", &GrabObjectToMove::onDragColliderScale, "that size, local units")
        .field("flickHoldThreshold", &GrabObjectToMove::flickHoldThreshold,
               "longest hold that can be a flick, seconds of game time")
        .field("flickdistanceThreshold", &GrabObjectToMove::flickdistanceThreshold,
               "shortest pointer travel that makes a flick, pixels")
        .field("onFlick", &GrabObjectToMove::onFlick, "raised with the own position at the press")
        .op("PutBack", &GrabObjectToMove::PutBack);
}

void GrabObjectToMove::onStart() {
    // Order matters: the body lookup needs a target, and targetPosition() needs both to read the
    // home position.
    if (!target) target = &transform();
    rb = target->object().getComponent<RigidBody3D>();
    homePosition = targetPosition();
    if (scaleColliderOnDrag) {
        col = object().getComponent<BoxShape>();
        if (BoxShape* box = col.get()) initialColliderScale = box->size;
        else fieldError("col", "scaleColliderOnDrag is on but the object has no BoxShape; its size stays as it is");
    }
}

void GrabObjectToMove::onPointerDown() {
    ViewCamera* cam = mainCameraFor(*this, "mZCoord", "the object cannot be grabbed");
    // Without a camera isDragged stays false, so the updates and the release ignore this press.
    if (!cam) return;
    const Vec3 own = transform().position();
    // Set before GetMouseAsWorldPoint(), which projects at this depth. The offset is taken from
    // the own object, not from a separate target: with the own x at 2 and the pointer at 1.5 it is
    // 0.5, so a pointer at 3 puts the target's x at 3.5 wherever it stood before.
    mZCoord = cam->worldToScreen(own).z;
    mOffset = own - GetMouseAsWorldPoint();
    mouseStartPos = input().pointerPosition();
    mouseCurPos = mouseStartPos;
    objectStartPos = own;
    touchDuration = 0;
    isDragged = true;
    if (!scaleColliderOnDrag) return;
    if (BoxShape* box = col.get()) box->setSize(onDragColliderScale);
}

void GrabObjectToMove::onUpdate() {
    if (!isDragged) return;
    if (!rb) follow();
    touchDuration += time().deltaTime;
    mouseCurPos = input().pointerPosition();
}

void GrabObjectToMove::onPhysicsStep() {
    if (isDragged && rb) follow();
}

void GrabObjectToMove::onPointerUp() {
    // A hold already ended by PutBack or by switching off raises no flick.
    if (!isDragged) return;
    // The release frame is the drag's last: a quick flick's moves may arrive with it.
    mouseCurPos = input().pointerPosition();
    // Tested before endHold() clears the time and the pointer positions. With the default limits,
    // 0.15 s and 200 pixels is a flick; 0.3 s is not, however far the pointer went.
    if (isGrabFlick(touchDuration, flickHoldThreshold, mouseStartPos, mouseCurPos, flickdistanceThreshold))
        onFlick.invoke(objectStartPos);
    endHold();
}

void GrabObjectToMove::onDisable() {
    if (isDragged) endHold();
}

void GrabObjectToMove::endHold() {
    isDragged = false;
    touchDuration = 0;
    mouseStartPos = mouseCurPos = Vec3::zero();
    if (!scaleColliderOnDrag) return;
    if (BoxShape* box = col.get()) box->setSize(initialColliderScale);
}

void GrabObjectToMove::PutBack() {
    // Ended first, or the next follow() would pull the target back to the pointer.
    if (isDragged) endHold();
    if (!target) return;
    setTargetPosition(homePosition);
    // Placing a body keeps its velocity, so it is cleared here or the body would drift away from
    // home.
    if (RigidBody3D* body = rb.get(); body && body->world()) body->setVelocity(Vec3::zero());
}

Vec3 GrabObjectToMove::GetMouseAsWorldPoint() {
    ViewCamera* cam = mainCameraFor(*this, "mZCoord", "the object cannot be grabbed");
    // follow() adds mOffset back, so losing the camera during a hold yields the own position
    // instead of a jump.
    if (!cam) return transform().position() - mOffset;
    return pointerWorldPoint(*cam, input().pointerPosition(), sensitivity, mZCoord);
}

// No smoothing: each enabled axis takes the pointer's coordinate plus the offset,
// the others keep theirs; then the bounds.
void GrabObjectToMove::follow() {
    if (!target) return;
    const bool follows[3] = {xAxis, yAxis, zAxis};
    // With no axis enabled the pointer is ignored, but the bounds below still apply.
    if (follows[0] || follows[1] || follows[2]) {
        const Vec3 w = GetMouseAsWorldPoint() + mOffset;
        Vec3 p = targetPosition();
        for (int axis = 0; axis < 3; ++axis)
            if (follows[axis]) p[axis] = w[axis];
        setTargetPosition(p);
    }
    ClampPositions();
}

void GrabObjectToMove::ClampPositions() {
    if (!target) return;
    const bool on[3] = {clampXPos, clampYPos, clampZPos};
    const float lo[3] = {clampXMin, clampYMin, clampZMin};
    const float hi[3] = {clampXMax, clampYMax, clampZMax};
    Vec3 p = targetPosition();
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!on[axis]) continue;
        if (p[axis] < lo[axis]) p[axis] = lo[axis];
        else if (p[axis] > hi[axis]) p[axis] = hi[axis];
        else continue;
        // Stays false when every bounded axis is within range, so nothing is written: with bounds
        // 0 to 4, 5.5 becomes 4 and is written, 3 is left alone.
        changed = true;
    }
    if (changed) setTargetPosition(p);
}

// The body is placed directly (not pushed by a force) and keeps its velocity; a body
// outside any physics world ignores every call, so its transform is moved instead.
Vec3 GrabObjectToMove::targetPosition() const {
    // Callers make sure target is set, as the fallback dereferences it. setTargetPosition() uses
    // the same test, so reads and writes reach the same object.
    RigidBody3D* body = rb.get();
    if (body && body->world()) return body->position();
    return target->position();
}

void GrabObjectToMove::setTargetPosition(Vec3 p) {
    RigidBody3D* body = rb.get();
    if (body && body->world()) body->setPosition(p);
    else target->setPosition(p);
}

} // namespace sb
