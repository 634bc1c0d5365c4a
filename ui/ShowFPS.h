// A frame-time readout for testing: a smoothed frame time drawn as a label.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ShowFPS : public Behaviour {
public:
    // Run-time state (not scene data).
    float deltaTime = 0; // smoothed real frame time, seconds

    void onUpdate() override;
    void onLateUpdate() override;
};

} // namespace sb
