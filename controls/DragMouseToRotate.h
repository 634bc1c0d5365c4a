// Turns its object about its own vertical axis while the primary pointer is
// dragged anywhere on the screen, within a band of local Y angles. Right and up
// travel both count, with the same weight, and turn it the negative way; the
// first turn comes in the frame after the press.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class DragMouseToRotate : public Behaviour {
public:
    float _sensitivity = 0.4f; // degrees of turn per pixel of pointer travel
    float minClamp = 0;        // lowest local Y angle, degrees on the -180..180 scale
    float maxClamp = 0;        // highest local Y angle; with minClamp at 0 too, the drag holds it at 0

    Vec3 _mouseReference; // pointer at the press or in the previous frame of the drag, pixels
    Vec3 _mouseOffset;    // pointer travel since _mouseReference, pixels
    Vec3 _rotation;       // Euler turn of this frame; only Y is ever non-zero
    bool _isRotating = false;

    // First frame: no turn yet.
    void onStart() override;
    // While turning: the turn step and the band; then a press starts turning, a
    // release stops it.
    void onUpdate() override;
    // Switched off while turning: the drag ends, so switching on again does not jump.
    void onDisable() override;
};

} // namespace sb
