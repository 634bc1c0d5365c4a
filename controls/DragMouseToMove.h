// Makes its object follow the finger: while the primary pointer is held anywhere
// on the screen, the object moves by the pointer's displacement since the press,
// measured in the world at the object's own depth in front of the main camera
// and scaled by `sensitivity`, along the chosen world axes, with critically
// damped smoothing and optional per-axis bounds. Every enabled instance takes
// part in every press, hold and release; the press need not hit the object.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"

namespace sb {

class RigidBody3D;
class ViewCamera;

class DragMouseToMove : public Behaviour {
public:
    // Scene data, in registration order.
    bool xAxis = true;             // follow the pointer along world X
    bool yAxis = false;            // follow the pointer along world Y
    bool zAxis = true;             // follow the pointer along world Z
    float sensitivity = 1;         // factor on the pointer's screen coordinates; may change at run time
    float hasMinDragThreshold = 0; // carried in scene data only
    float minDragThreshold = 0;    // carried in scene data only
    float xClampMin = 0;           // lower bound of world X; (0, 0) with xClampMax leaves X free
    float yClampMin = 0;           // lower bound of world Y
    float zClampMin = 0;           // lower bound of world Z
    float xClampMax = 0;           // upper bound of world X
    float yClampMax = 0;           // upper bound of world Y
    float zClampMax = 0;           // upper bound of world Z
    bool isDragged = false;        // set by SelectObject, cleared on release
    Vec3 initialPos;               // world position on the first frame
    float initialSensitivity = 0;  // sensitivity on the first frame
    bool canLookAt = false;        // carried in scene data only
    bool canMove = true;           // false: holding the pointer does not move the object
    EventList OnRelease;           // raised on every release of the primary pointer
    Vec3 velo;                     // smoothing velocity, shared by the three axes
    float smoothTime = 0.05f;      // smoothing time, seconds

    // Run-time state (not scene data).
    float curSensitivity = 0; // sensitivity the drag reference was last computed for
    Ref<RigidBody3D> rb;      // own body, taken on the first frame when present
    Vec3 mOffset;             // object position minus the pointer's world point at selection
    float mZCoord = 0;        // screen depth of the object at selection

    // Creation: a fresh, empty OnRelease (listeners are added by code after this).
    void onCreate() override;
    // First frame: takes the body and records the starting position and sensitivity.
    void onStart() override;
    // Every frame, first matching branch only: sensitivity changed -> ResetPosition;
    // pointer went down -> SelectObject; held -> drag step; released -> OnRelease.
    void onUpdate() override;

    // Begins a drag from the current pointer position (also called by behaviours
    // that create an object under the finger).
    void SelectObject();
    // Recomputes the drag reference for the current sensitivity; isDragged unchanged.
    void ResetPosition();
    // The world point under the pointer at depth mZCoord (sensitivity applied).
    Vec3 GetMouseAsWorldPoint();

private:
    ViewCamera* mainCamera();
    void takeReference(ViewCamera& cam);
    void dragStep(ViewCamera& cam);
    Vec3 currentPosition() const;
    void setCurrentPosition(Vec3 p);
};

} // namespace sb
