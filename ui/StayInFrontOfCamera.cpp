/*
 * Overwrites its object's position from the main camera in every late update, leaving it alone
 * while there is no camera.
 */
#include "ui/StayInFrontOfCamera.h"

#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"

namespace sb {

SB_REGISTER(StayInFrontOfCamera, Behaviour) {
    t.field("distance", &StayInFrontOfCamera::distance)
        .field("height", &StayInFrontOfCamera::height)
        .field("turnWithCamera", &StayInFrontOfCamera::turnWithCamera);
}

void StayInFrontOfCamera::onStart() { offset = transform().rotation(); }

void StayInFrontOfCamera::onLateUpdate() {
    ViewCamera* cam = ViewCamera::main(scene());
    if (!cam) return;
    SceneTransform& c = cam->transform();
    const Vec3 at = c.position() + c.forward() * distance + c.up() * height;
    // The camera's rotation goes on the left, so offset is applied within the camera's frame.
    if (turnWithCamera) transform().setPositionAndRotation(at, c.rotation() * offset);
    else transform().setPosition(at);
}

} // namespace sb
