// A trigger volume that starts slow motion when an object with the given tag enters it.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace sb {

class TimeManagerScript;

class SlowDownTrigger : public Behaviour {
public:
    // Scene data, in registration order.
    std::string objtag = "Target"; // tag of the objects that start slow motion

    // Run-time state (not scene data).
    Ref<TimeManagerScript> tm; // found by type on the first frame

    void onStart() override;
    void onTriggerEnter(Collider3D& other) override;
};

} // namespace sb
