/*
 * A press stores two things, the object's screen depth and its offset from the pointer's world
 * point, and every later drag step rebuilds the goal from them. A changed sensitivity makes them
 * stale, so they are taken again before dragging goes on. Positions are read and written through
 * one pair of helpers that choose between body and transform. The hold branch asks canMove, not
 * isDragged.
 */
#include "controls/DragMouseToMove.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(DragMouseToMove, Behaviour) {
    t.field("xAxis", &DragMouseToMove::xAxis)
        .field("yAxis", &DragMouseToMove::yAxis)
        .field("zAxis", &DragMouseToMove::zAxis)
        .field("sensitivity", &DragMouseToMove::sensitivity)
        .field("hasMinDragThreshold", &DragMouseToMove::hasMinDragThreshold)
        .field("minDragThreshold", &DragMouseToMove::minDragThreshold)
        .field("xClampMin", &DragMouseToMove::xClampMin)
        .field("yClampMin", &DragMouseToMove::yClampMin)
        .field("zClampMin", &DragMouseToMove::zClampMin)
        .field("xClampMax", &DragMouseToMove::xClampMax)
        .field("yClampMax", &DragMouseToMove::yClampMax)
        .field("zClampMax", &DragMouseToMove::zClampMax)
        .field("isDragged", &DragMouseToMove::isDragged)
        .field("initialPos", &DragMouseToMove::initialPos)
        .field("initialSensitivity", &DragMouseToMove::initialSensitivity)
        .field("canLookAt", &DragMouseToMove::canLookAt)
        .field("canMove", &DragMouseToMove::canMove)
        .field("OnRelease", &DragMouseToMove::OnRelease)
        .field("velo", &DragMouseToMove::velo)
        .field("smoothTime", &DragMouseToMove::smoothTime)
        .op("SelectObject", &DragMouseToMove::SelectObject)
        .op("ResetPosition", &DragMouseToMove::ResetPosition);
}

void DragMouseToMove::onCreate() { OnRelease = EventList{}; }

void DragMouseToMove::onStart() {
    rb = object().getComponent<RigidBody3D>();
    initialPos = transform().position();
    initialSensitivity = sensitivity;
    curSensitivity = sensitivity;
}

void DragMouseToMove::onUpdate() {
    Input& in = input();
    // Tested first because the pointer's world point depends on sensitivity: with the old offset
    // the object would jump by the difference. This frame only renews the reference, and dragging
    // resumes in the next.
    if (sensitivity != curSensitivity) {
        ResetPosition();
    } else if (in.pointerDown()) {
        SelectObject();
    } else if (in.pointerHeld()) {
        if (!canMove) return;
        if (ViewCamera* cam = mainCamera()) dragStep(*cam);
    } else if (in.pointerUp()) {
        // Cleared before the listeners run, so they already see the drag as over. The velocity is
        // zeroed after them, which overrides one that a listener gives this body.
        isDragged = false;
        OnRelease.invoke();
        if (RigidBody3D* body = rb.get()) body->setVelocity(Vec3::zero());
    }
}

void DragMouseToMove::SelectObject() {
    if (ViewCamera* cam = mainCamera()) takeReference(*cam);
    isDragged = true;
}

void DragMouseToMove::ResetPosition() {
    if (ViewCamera* cam = mainCamera()) takeReference(*cam);
    curSensitivity = sensitivity;
}

Vec3 DragMouseToMove::GetMouseAsWorldPoint() {
    ViewCamera* cam = mainCamera();
    // Without a camera, adding mOffset to this result gives the current position again, so the
    // answer means no movement.
    if (!cam) return currentPosition() - mOffset;
    return pointerWorldPoint(*cam, input().pointerPosition(), sensitivity, mZCoord);
}

ViewCamera* DragMouseToMove::mainCamera() { return mainCameraFor(*this, "mZCoord", "the object is not dragged"); }

void DragMouseToMove::takeReference(ViewCamera& cam) {
    // The depth must come first, since GetMouseAsWorldPoint on the next line reads mZCoord.
    mZCoord = cam.worldToScreen(transform().position()).z;
    // With the object at X 2 and the pointer's point at 1.5 the offset is 0.5; when the pointer's
    // point later reaches 3, the goal is 3.5. The object therefore does not snap to the pointer on
    // a press.
    mOffset = transform().position() - GetMouseAsWorldPoint();
}

void DragMouseToMove::dragStep(ViewCamera& cam) {
    const bool follow[3] = {xAxis, yAxis, zAxis};
    const float dt = time().deltaTime;
    for (int axis = 0; axis < 3; ++axis) {
        if (!follow[axis]) continue;
        // Each axis starts from the position the previous axis has just written. The three calls
        // also hand on the same velo, so their order is part of the result.
        Vec3 c = currentPosition();
        Vec3 w = pointerWorldPoint(cam, input().pointerPosition(), sensitivity, mZCoord);
        Vec3 target = c;
        target[axis] = w[axis] + mOffset[axis];
        setCurrentPosition(dampedApproach(c, target, velo, smoothTime, kUnlimited, dt));
    }
    const float lo[3] = {xClampMin, yClampMin, zClampMin};
    const float hi[3] = {xClampMax, yClampMax, zClampMax};
    for (int axis = 0; axis < 3; ++axis) {
        // Both bounds at 0 mean a free axis, so a band of exactly 0 to 0 cannot be asked for. With
        // -3 and 3, a coordinate of 4.2 becomes 3.
        if (lo[axis] == 0 && hi[axis] == 0) continue;
        Vec3 c = currentPosition();
        if (c[axis] < lo[axis]) c[axis] = lo[axis];
        else if (c[axis] > hi[axis]) c[axis] = hi[axis];
        else continue;
        setCurrentPosition(c);
    }
}

// A body outside any physics world ignores every call, so the transform is moved instead.
Vec3 DragMouseToMove::currentPosition() const {
    RigidBody3D* body = rb.get();
    if (body && body->world()) return body->position();
    return transform().position();
}

// Must choose by the same test as currentPosition; otherwise a step would read one position and
// write the other.
void DragMouseToMove::setCurrentPosition(Vec3 p) {
    RigidBody3D* body = rb.get();
    if (body && body->world()) body->setPosition(p);
    else transform().setPosition(p);
}

} // namespace sb
