/*
 * Finds the main camera and turns screen positions into world points for the pointer controls.
 */
#include "controls/PointerControls.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"

#include <string>

namespace sb {

ViewCamera* mainCameraFor(const Behaviour& b, std::string_view field, std::string_view consequence) {
    ViewCamera* cam = ViewCamera::main(b.scene());
    if (!cam)
        b.fieldErrorOnce(field, "the scene has no main camera (an enabled ViewCamera with isMain set); " +
                                    std::string(consequence));
    return cam;
}

Vec3 pointerWorldPoint(const ViewCamera& cam, Vec3 pointer, float sensitivity, float depth) {
    // The factor scales from the screen's origin, not its centre: at 2, a pointer at x = 300 is
    // looked up at 600.
    return cam.screenToWorld({pointer.x * sensitivity, pointer.y * sensitivity, depth});
}

} // namespace sb
