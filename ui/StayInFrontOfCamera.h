// Keeps its object at a fixed place in front of the main camera (the game root's
// confetti, so that it bursts in view whatever the level's camera does).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class StayInFrontOfCamera : public Behaviour {
public:
    // Scene data, in registration order.
    float distance = 6; // along the camera's view axis, world units
    float height = -2;  // along the camera's up axis, world units

    void onLateUpdate() override;
};

} // namespace sb
