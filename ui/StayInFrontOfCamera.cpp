/*
 * Places the object from the main camera's axes in the late update, using the rotation that
 * onStart stored when the turn follows too.
 */
#include "ui/StayInFrontOfCamera.h"

#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"

namespace sb {

SB_REGISTER(StayInFrontOfCamera, Behaviour) {
    t.field("distance", &StayInFrontOfCamera::distance, "along the camera's view axis, world units")
        .field("height", &StayInFrontOfCamera::height, "along the camera's up axis, world units")
        .field("turnWithCamera", &StayInFrontOfCamera::turnWithCamera,
               "also turns with the camera: the scene rotation is then the camera's frame");
}

void StayInFrontOfCamera::onStart() { offset = transform().rotation(); }

void StayInFrontOfCamera::onLateUpdate() {
    ViewCamera* cam = ViewCamera::main(scene());
    if (!cam) return;
    SceneTransform& c = cam->transform();
    const Vec3 at = c.position() + c.forward() * distance + c.up() * height;
    // The camera's rotation stands on the left so that offset is read in the camera's frame;
    // swapped, the object would turn about other axes.
    if (turnWithCamera) transform().setPositionAndRotation(at, c.rotation() * offset);
    else transform().setPosition(at);
}

} // namespace sb
