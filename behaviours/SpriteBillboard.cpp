/*
 * Each frame turns the object towards the main camera's current position, or reports once that
 * there is none to face.
 */
#include "behaviours/SpriteBillboard.h"

#include "engine/core/ViewCamera.h"

namespace sb {

SB_REGISTER(SpriteBillboard, Behaviour) {}

void SpriteBillboard::onUpdate() {
    const ViewCamera* cam = ViewCamera::main(scene());
    if (!cam) {
        fieldErrorOnce("camera", "no main camera (an enabled ViewCamera marked \"isMain\") to face");
        return;
    }
    transform().lookAt(cam->transform().position(), Vec3::up());
}

} // namespace sb
