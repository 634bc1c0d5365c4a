// Slow motion: drops the global time scale to a small factor and lets it climb
// back to normal speed over a set real time.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class TimeManagerScript : public Behaviour {
public:
    // Scene data, in registration order.
    float slowdownFactor = 0.05f; // time scale during slow motion
    float slowdownLength = 2;     // real seconds to climb from 0 back to 1

    // Run-time state (not scene data).
    bool activeSlowMo = false; // while true, the time scale is held

    void onStart() override;
    void onUpdate() override;

    void DoSlowMotion();
    void ActivateSlowMo();
    void DeactivateSlowMo();
};

} // namespace sb
