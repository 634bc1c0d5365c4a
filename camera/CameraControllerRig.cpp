/*
 * Turns the active targets into a goal position and a view size, and smooths the rig and its
 * camera towards them at each physics step. desiredPosition links the two halves:
 * FindAveragePosition writes it and FindRequiredSize measures from it, so the position has to be
 * worked out first. SetStartPositionAndSize runs the same calculations but assigns the results
 * directly.
 */
#include "camera/CameraControllerRig.h"

#include "engine/core/Time.h"
#include "engine/core/ViewCamera.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(CameraControllerRig, Behaviour) {
    t.field("dampTime", &CameraControllerRig::dampTime, "smoothing time of the motion and the zoom, seconds")
        .field("screenEdgeBuffer", &CameraControllerRig::screenEdgeBuffer, "margin added to the required size")
        .field("minZoomSize", &CameraControllerRig::minZoomSize, "lower limit of the required size")
        .field("targets", &CameraControllerRig::targets, "kept in view, in order")
        .field("playerStartCamOffsetX", &CameraControllerRig::playerStartCamOffsetX,
               "added to the average along world X")
        .field("playerStartCamOffsetY", &CameraControllerRig::playerStartCamOffsetY,
               "added to the average along world Y")
        .field("playerStartCamOffsetZ", &CameraControllerRig::playerStartCamOffsetZ,
               "subtracted along world Z: how far behind the targets")
        .op("SetStartPositionAndSize", &CameraControllerRig::SetStartPositionAndSize);
}

namespace {
// A target takes part while it exists and its own flag is set.
SceneObject* activeTarget(const Ref<SceneObject>& r) {
    SceneObject* o = r.get();
    return o && o->isActiveSelf() ? o : nullptr;
}
} // namespace

void CameraControllerRig::onCreate() { m_Camera = object().getComponentInChildren<ViewCamera>(); }

float CameraControllerRig::usableAspect() {
    const ViewCamera* cam = m_Camera.get();
    if (!cam) {
        fieldErrorOnce("m_Camera", "no ViewCamera on the rig or below it; the rig stays where it is");
        return 0;
    }
    const float aspect = cam->aspectRatio();
    // The negated comparison also refuses NaN, which would pass a plain "aspect <= 0" test.
    // Callers read 0 as "do nothing".
    if (!(aspect > 0) || !isFinite(aspect)) {
        fieldErrorOnce("m_Camera", "the camera's aspect ratio is not a positive number; the rig stays where it is");
        return 0;
    }
    return aspect;
}

void CameraControllerRig::onPhysicsStep() {
    if (usableAspect() == 0) return;
    Move();
    Zoom();
}

void CameraControllerRig::FindAveragePosition() {
    Vec3 sum;
    int n = 0;
    for (const Ref<SceneObject>& r : targets)
        if (SceneObject* o = activeTarget(r)) {
            sum += o->transform().position();
            ++n;
        }
    // Without an active target the division by zero is skipped and the offsets alone are the goal.
    // Targets at x 0 and 10 with an X offset of 1 give x 6.
    const Vec3 average = n > 0 ? sum / float(n) : Vec3::zero();
    desiredPosition = average + Vec3{playerStartCamOffsetX, playerStartCamOffsetY, -playerStartCamOffsetZ};
}

float CameraControllerRig::FindRequiredSize() const {
    const ViewCamera* cam = m_Camera.get();
    const float aspect = cam ? cam->aspectRatio() : 0;
    const Mat4 toLocal = transform().worldToLocal();
    const Vec3 dl = toLocal.transformPoint(desiredPosition);
    float size = 0;
    for (const Ref<SceneObject>& r : targets) {
        const SceneObject* o = activeTarget(r);
        if (!o) continue;
        // Subtracting two transformed points cancels the rig's own position, so the size does not
        // change as the rig catches up with its goal.
        const Vec3 d = toLocal.transformPoint(o->transform().position()) - dl;
        size = std::max(size, std::fabs(d.y));
        // Dividing by the aspect turns a sideways distance into the height that shows it. At
        // aspect 2, a target 10 across and 3 up needs max(3, 10 / 2) = 5; the default margin makes
        // it 9, above the default minimum of 6.5.
        if (aspect > 0) size = std::max(size, std::fabs(d.x) / aspect);
    }
    size += screenEdgeBuffer;
    return std::max(size, minZoomSize);
}

void CameraControllerRig::Move() {
    FindAveragePosition();
    SceneTransform& rig = transform();
    rig.setPosition(
        dampedApproach(rig.position(), desiredPosition, moveVelocity, dampTime, kUnlimited, time().deltaTime));
}

void CameraControllerRig::Zoom() {
    ViewCamera* cam = m_Camera.get();
    if (!cam) return;
    const float size = FindRequiredSize();
    // The size counts as degrees on top of 60: a size of 9 aims at 69.
    const float fov = dampedApproach(cam->fieldOfView, size + 60, zoomSpeed, dampTime, kUnlimited, time().deltaTime);
    cam->fieldOfView = std::min(fov, kMaxFieldOfView);
}

void CameraControllerRig::SetStartPositionAndSize() {
    if (usableAspect() == 0) return;
    FindAveragePosition();
    SceneTransform& rig = transform();
    rig.setPosition(desiredPosition);
    m_Camera->fieldOfView = std::min(FindRequiredSize() + 60, kMaxFieldOfView);
    // desiredPosition keeps the unshifted goal. With targets around the origin and offsets Y 5 and
    // Z 10, the goal is (0, 5, -10) and the rig starts at (0, 10, -20).
    rig.setPosition(rig.position() + Vec3{0, playerStartCamOffsetY, -playerStartCamOffsetZ});
}

} // namespace sb
