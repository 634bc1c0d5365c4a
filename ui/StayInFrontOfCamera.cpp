#include "ui/StayInFrontOfCamera.h"

#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"

namespace sb {

SB_REGISTER(StayInFrontOfCamera, Behaviour) {
    t.field("distance", &StayInFrontOfCamera::distance).field("height", &StayInFrontOfCamera::height);
}

void StayInFrontOfCamera::onLateUpdate() {
    ViewCamera* cam = ViewCamera::main(scene());
    if (!cam) return;
    SceneTransform& c = cam->transform();
    transform().setPosition(c.position() + c.forward() * distance + c.up() * height);
}

} // namespace sb
