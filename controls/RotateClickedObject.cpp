/*
 * A press stores the pointer position, each later frame turns the object by the travel since the
 * stored one, and release or disabling ends it.
 */
#include "controls/RotateClickedObject.h"

#include "controls/PointerControls.h"
#include "engine/core/Input.h"

namespace sb {

// No scene-data fields: the sensitivity is fixed on the first frame.
SB_REGISTER(RotateClickedObject, Behaviour) {}

void RotateClickedObject::onStart() {
    _sensitivity = 0.4f;
    _rotation = Vec3::zero();
}

void RotateClickedObject::onPointerDown() {
    _isRotating = true;
    _mouseReference = input().pointerPosition();
}

void RotateClickedObject::onUpdate() {
    if (!_isRotating) return;
    _mouseOffset = input().pointerPosition() - _mouseReference;
    // 10 pixels right and 5 up give -(10 + 5) * 0.4 = -6 degrees.
    _rotation.y = dragTurnDegrees(_mouseOffset, _sensitivity);
    transform().rotate(_rotation);
    // Moved up every frame; otherwise travel already applied would be added again.
    _mouseReference = input().pointerPosition();
}

void RotateClickedObject::onPointerUp() { _isRotating = false; }

void RotateClickedObject::onDisable() { _isRotating = false; }

} // namespace sb
