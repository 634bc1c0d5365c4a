/*
 * Drags an object with the pointer while keeping the gap there was between them at the press.
 * takeReference stores that gap in mOffset and the object's screen depth in mZCoord; dragStep then
 * turns the pointer into a world point at that depth, adds the gap and smooths towards the result.
 * A reference holds for one sensitivity only, so a change of sensitivity takes a new one before
 * dragging goes on. Positions are read and written through one pair of helpers that choose between
 * body and transform.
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
    t.field("xAxis", &DragMouseToMove::xAxis, "follow the pointer along world X")
        .field("yAxis", &DragMouseToMove::yAxis, "follow the pointer along world Y")
        .field("zAxis", &DragMouseToMove::zAxis, "follow the pointer along world Z")
        .field("sensitivity", &DragMouseToMove::sensitivity,
               "factor on the pointer's screen coordinates; may change at run time")
        .field("hasMinDragThreshold", &DragMouseToMove::hasMinDragThreshold, "carried in scene data only")
        .field("minDragThreshold", &DragMouseToMove::minDragThreshold, "carried in scene data only")
        .field("xClampMin", &DragMouseToMove::xClampMin, "lower bound of world X; (0, 0) with xClampMax leaves X free")
        .field("yClampMin", &DragMouseToMove::yClampMin, "lower bound of world Y")
        .field("zClampMin", &DragMouseToMove::zClampMin, "lower bound of world Z")
        .field("xClampMax", &DragMouseToMove::xClampMax, "upper bound of world X")
        .field("yClampMax", &DragMouseToMove::yClampMax, "upper bound of world Y")
        .field("zClampMax", &DragMouseToMove::zClampMax, "upper bound of world Z")
        .field("isDragged", &DragMouseToMove::isDragged, "set by SelectObject, cleared on release")
        .field("initialPos", &DragMouseToMove::initialPos, "world position on the first frame")
        .field("initialSensitivity", &DragMouseToMove::initialSensitivity, "sensitivity on the first frame")
        .field("canLookAt", &DragMouseToMove::canLookAt, "carried in scene data only")
        .field("canMove", &DragMouseToMove::canMove, "false: holding the pointer does not move the object")
        .field("OnRelease", &DragMouseToMove::OnRelease, "raised on every release of the primary pointer")
        .field("velo", &DragMouseToMove::velo, "smoothing velocity, shared by the three axes")
        .field("smoothTime", &DragMouseToMove::smoothTime, "smoothing time, seconds")
        .op("SelectObject", &DragMouseToMove::SelectObject)
        .op("ResetPosition", &DragMouseToMove::ResetPosition);
}

// Starts with no listeners, replacing whatever the field held before creation.
void DragMouseToMove::onCreate() { OnRelease = EventList{}; }

void DragMouseToMove::onStart() {
    rb = object().getComponent<RigidBody3D>();
    initialPos = transform().position();
    initialSensitivity = sensitivity;
    // Equal values here keep the first update out of the branch for a changed sensitivity.
    curSensitivity = sensitivity;
}

void DragMouseToMove::onUpdate() {
    Input& in = input();
    // The factor scales the pointer's coordinates, so the old offset no longer fits once it
    // changes. Taking a new reference first, and not dragging in this frame, keeps the object from
    // jumping.
    if (sensitivity != curSensitivity) {
        ResetPosition();
    } else if (in.pointerDown()) {
        SelectObject();
    } else if (in.pointerHeld()) {
        if (!canMove) return;
        if (ViewCamera* cam = mainCamera()) dragStep(*cam);
    } else if (in.pointerUp()) {
        // Cleared before the event, so listeners already see the drag as over. The velocity is
        // zeroed after them, which overrides any velocity a listener gives this body.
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
    // Without a camera this returns the point that, with mOffset added back, is the object's
    // present position: at x 5 with an offset of 2 it gives 3.
    if (!cam) return currentPosition() - mOffset;
    return pointerWorldPoint(*cam, input().pointerPosition(), sensitivity, mZCoord);
}

ViewCamera* DragMouseToMove::mainCamera() { return mainCameraFor(*this, "mZCoord", "the object is not dragged"); }

void DragMouseToMove::takeReference(ViewCamera& cam) {
    // The depth has to be stored first, because GetMouseAsWorldPoint on the next line projects the
    // pointer with it.
    mZCoord = cam.worldToScreen(transform().position()).z;
    // An object at x 4 with the pointer's point at x 1 gives an offset of 3; when that point moves
    // to 2.5, the drag aims at 5.5.
    mOffset = transform().position() - GetMouseAsWorldPoint();
}

void DragMouseToMove::dragStep(ViewCamera& cam) {
    const bool follow[3] = {xAxis, yAxis, zAxis};
    const float dt = time().deltaTime;
    for (int axis = 0; axis < 3; ++axis) {
        if (!follow[axis]) continue;
        // Read afresh for each axis, since the previous pass may have moved the object. The target
        // copies it, so only the current axis has a distance to cover.
        Vec3 c = currentPosition();
        Vec3 w = pointerWorldPoint(cam, input().pointerPosition(), sensitivity, mZCoord);
        Vec3 target = c;
        target[axis] = w[axis] + mOffset[axis];
        setCurrentPosition(dampedApproach(c, target, velo, smoothTime, kUnlimited, dt));
    }
    const float lo[3] = {xClampMin, yClampMin, zClampMin};
    const float hi[3] = {xClampMax, yClampMax, zClampMax};
    for (int axis = 0; axis < 3; ++axis) {
        // Only a pair of zeros means "no bounds": 0 to 5 still limits the axis. Axes that do not
        // follow the pointer are limited too, but only during a drag step.
        if (lo[axis] == 0 && hi[axis] == 0) continue;
        Vec3 c = currentPosition();
        // With bounds of -3 and 3, a smoothed value of 4.1 is written back as 3; a value already
        // inside causes no second write.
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

void DragMouseToMove::setCurrentPosition(Vec3 p) {
    RigidBody3D* body = rb.get();
    // Must make the same choice as currentPosition, or the drag would read one position and move
    // another.
    if (body && body->world()) body->setPosition(p);
    else transform().setPosition(p);
}

} // namespace sb
