// Press on the object, drag a target with the pointer along chosen world axes
// within optional bounds, let go. The press must hit this object's collider. The
// target sits where the pointer puts it (no smoothing): a target with a rigid
// body is placed in the physics step, any other in the per-frame call. The own
// box collider can take another size while held, and a short, fast drag is
// announced through `onFlick` with the own position at the press.
#pragma once

#include "controls/GrabFlickEvent.h"
#include "engine/core/Behaviour.h"

namespace sb {

class BoxShape;
class RigidBody3D;
class ViewCamera;

class GrabObjectToMove : public Behaviour {
public:
    bool xAxis = true;                  // follow the pointer along world X
    bool yAxis = false;                 // follow the pointer along world Y
    bool zAxis = true;                  // follow the pointer along world Z
    float sensitivity = 1;              // factor on the pointer's screen coordinates
    bool isDragged = false;             // true from the press on the object to the release
    Ref<SceneTransform> target;         // what is moved; empty: the own transform (written back)
    bool clampXPos = false;             // keep the target's world X within clampXMin..clampXMax
    bool clampYPos = false;             // the same for Y
    bool clampZPos = false;             // the same for Z
    float clampXMin = 0;                // lower bound of world X
    float clampYMin = 0;                // lower bound of world Y
    float clampZMin = 0;                // lower bound of world Z
    float clampXMax = 0;                // upper bound of world X
    float clampYMax = 0;                // upper bound of world Y
    float clampZMax = 0;                // upper bound of world Z
    bool scaleColliderOnDrag = false;   // give the own box collider another size while held
    Vec3 onDragColliderScale;           // that size, local units
    float flickHoldThreshold = 0.2f;    // longest hold that can be a flick, seconds of game time
    float flickdistanceThreshold = 150; // shortest pointer travel that makes a flick, pixels
    GrabFlickEvent onFlick;             // raised with the own position at the press

    Ref<RigidBody3D> rb;       // the target's body, taken on the first frame
    Vec3 mOffset;              // own position minus the pointer's world point at the press
    float mZCoord = 0;         // screen depth of the own object at the press
    Vec3 initialColliderScale; // the box collider's size on the first frame
    Ref<BoxShape> col;         // own box collider, taken when scaleColliderOnDrag
    Vec3 mouseStartPos;        // pointer at the press, pixels
    Vec3 mouseCurPos;          // pointer in the latest frame of the hold, pixels
    Vec3 objectStartPos;       // own world position at the press
    float touchDuration = 0;   // game time held so far
    Vec3 homePosition;         // the target's world position on the first frame

    // First frame: the target (own transform when empty), its body, the box collider.
    void onStart() override;
    // Press on this object's collider: takes the drag reference and starts the hold.
    void onPointerDown() override;
    // While held: a target without a body follows the pointer; held time and pointer
    // travel are measured in every case.
    void onUpdate() override;
    // While held: a target with a body is placed on the pointer (velocity untouched).
    void onPhysicsStep() override;
    // Release of that press: the flick test, then back to idle.
    void onPointerUp() override;
    // Switched off while held: the hold ends without a flick and the collider gets its size back.
    void onDisable() override;

    // The pointer's world point at depth mZCoord (sensitivity applied).
    Vec3 GetMouseAsWorldPoint();
    // Ends a hold (no flick) and puts the target back where it stood on the first
    // frame, at rest: a level sets its movable pieces up again after a score.
    void PutBack();

private:
    void follow();
    void ClampPositions();
    Vec3 targetPosition() const;
    void setTargetPosition(Vec3 p);
    void endHold();
};

} // namespace sb
