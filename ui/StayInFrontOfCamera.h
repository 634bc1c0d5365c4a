// Keeps its object at a fixed place in front of the main camera (the game root's
// confetti, so that it bursts in view whatever the level's camera does), and
// with `turnWithCamera` at a fixed turn to it (a burst aimed up the screen stays
// aimed up it under a camera looking down on a board).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class StayInFrontOfCamera : public Behaviour {
public:
    // Scene data, in registration order.
    float distance = 6;          // along the camera's view axis, world units
    float height = -2;           // along the camera's up axis, world units
    bool turnWithCamera = false; // also turns with the camera: the scene rotation is then the camera's frame

    // Run-time state.
    Quat offset; // the scene rotation, taken on the first frame

    void onStart() override;

    void onLateUpdate() override;
};

} // namespace sb
