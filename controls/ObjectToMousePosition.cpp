/*
 * While the pointer is held, casts its screen position back into the world at the object's own
 * distance from the camera and moves the object there.
 */
#include "controls/ObjectToMousePosition.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"
#include "engine/core/ViewCamera.h"

#include <cmath>

namespace sb {

SB_REGISTER(ObjectToMousePosition, Behaviour) {}

void ObjectToMousePosition::onUpdate() {
    if (!input().pointerHeld()) return;
    ViewCamera* cam = mainCameraFor(*this, "depth", "the object does not follow the pointer");
    if (!cam) return;
    const Vec3 own = transform().position();
    // Distance along world Z alone: camera at -10 and object at 2 give 12.
    const float depth = std::fabs(own.z - cam->transform().position().z);
    const Vec3 p = pointerWorldPoint(*cam, input().pointerPosition(), 1, depth);
    transform().setPosition({p.x, p.y, own.z});
}

} // namespace sb
