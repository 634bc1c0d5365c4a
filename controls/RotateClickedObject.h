// Turns its object about its own vertical axis while a drag that began with a
// press on its own collider goes on; no band. Right and up travel both count,
// with the same weight, and turn it the negative way.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class RotateClickedObject : public Behaviour {
public:
    float _sensitivity = 0.4f; // degrees per pixel; set to 0.4 on the first frame
    Vec3 _mouseReference;      // pointer at the press or in the previous frame, pixels
    Vec3 _mouseOffset;         // pointer travel since _mouseReference, pixels
    Vec3 _rotation;            // Euler turn of this frame; only Y is ever non-zero
    bool _isRotating = false;  // from a press on the own collider to its release

    // First frame: sensitivity 0.4, no turn yet.
    void onStart() override;
    // Press on the own collider: starts turning from the pointer's place.
    void onPointerDown() override;
    // While turning: the turn step.
    void onUpdate() override;
    // Release of that press: stops turning.
    void onPointerUp() override;
    // Switched off while turning: the drag ends.
    void onDisable() override;
};

} // namespace sb
