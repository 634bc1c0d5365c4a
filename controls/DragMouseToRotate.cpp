/*
 * Applies pointer travel in per-frame steps: each frame of a drag turns the object by the travel
 * since the last one, clamps the resulting local Y angle and writes it back. The turn comes before
 * the press and release checks, so a release frame still applies its last travel.
 */
#include "controls/DragMouseToRotate.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"

namespace sb {

SB_REGISTER(DragMouseToRotate, Behaviour) {
    t.field("_sensitivity", &DragMouseToRotate::_sensitivity, "degrees of turn per pixel of pointer travel")
        .field("minClamp", &DragMouseToRotate::minClamp, "lowest local Y angle, degrees on the -180..180 scale")
        .field("maxClamp", &DragMouseToRotate::maxClamp,
               "highest local Y angle; with minClamp at 0 too, the drag holds it at 0");
}

void DragMouseToRotate::onStart() { _rotation = Vec3::zero(); }

void DragMouseToRotate::onUpdate() {
    Input& in = input();
    if (_isRotating) {
        _mouseOffset = in.pointerPosition() - _mouseReference;
        _rotation.y = dragTurnDegrees(_mouseOffset, _sensitivity);
        transform().rotate(_rotation);
        // The band is on the -180..180 scale: 300 degrees counts as -60.
        const Vec3 e = transform().localEulerAngles();
        float y = e.y > 180 ? e.y - 360 : e.y;
        if (y < minClamp) y = minClamp;
        else if (y > maxClamp) y = maxClamp;
        transform().setLocalEulerAngles({e.x, y, e.z});
        // Renewed every frame, so travel beyond the band is dropped and a reversed drag turns the
        // object back at once.
        _mouseReference = in.pointerPosition();
    }
    if (in.pointerDown()) {
        _isRotating = true;
        _mouseReference = in.pointerPosition();
    } else if (in.pointerUp()) {
        _isRotating = false;
    }
}

void DragMouseToRotate::onDisable() { _isRotating = false; }

} // namespace sb
