// Frames a group of objects: every physics step the rig (the object carrying the
// camera, on itself or below) heads for the average position of its active
// targets plus an offset, and the camera's field of view widens or narrows so
// that every active target stays in the picture. Both motions are critically
// damped. A target counts while its own active flag is set, whatever its parents.
#pragma once

#include "engine/core/Behaviour.h"

#include <vector>

namespace sb {

class ViewCamera;

class CameraControllerRig : public Behaviour {
public:
    float dampTime = 0.2f;                 // smoothing time of the motion and the zoom, seconds
    float screenEdgeBuffer = 4;            // margin added to the required size
    float minZoomSize = 6.5f;              // lower limit of the required size
    std::vector<Ref<SceneObject>> targets; // kept in view, in order
    float playerStartCamOffsetX = 0;       // added to the average along world X
    float playerStartCamOffsetY = 0;       // added to the average along world Y
    float playerStartCamOffsetZ = 0;       // subtracted along world Z: how far behind the targets

    Ref<ViewCamera> m_Camera; // found on creation
    float zoomSpeed = 0;      // velocity of the zoom smoothing, degrees per second
    Vec3 moveVelocity;        // velocity of the position smoothing
    Vec3 desiredPosition;     // where the rig is heading, recomputed at each step

    // The widest field of view the zoom hands to the camera: at 180 degrees and
    // beyond a perspective picture turns inside out.
    static constexpr float kMaxFieldOfView = 179;

    // Creation: the camera on the own object, or the first among its active descendants.
    void onCreate() override;
    // Every physics step: Move, then Zoom.
    void onPhysicsStep() override;

    // Places the rig for the start of a level without smoothing and gives the camera
    // the field of view the zoom would settle on; then lifts the rig by the Y offset
    // and moves it back by the Z offset once more (the per-step framing then eases in).
    void SetStartPositionAndSize();

    // desiredPosition = average of the active targets (origin without any) + the offsets.
    void FindAveragePosition();
    // The view size that holds every active target around desiredPosition, in the
    // rig's own frame: the largest vertical or aspect-scaled horizontal distance,
    // plus the margin, at least minZoomSize.
    float FindRequiredSize() const;
    void Move();
    void Zoom();

private:
    // The camera's width / height, or 0 (with one error line) when there is no
    // camera or its aspect ratio is unusable; then the step does nothing.
    float usableAspect();
};

} // namespace sb
