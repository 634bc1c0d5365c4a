// A development aid: the V key gives the object's rigid body a kick of `force`
// (an impulse, world axes) in the frame the key goes down.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class AddForce : public Behaviour {
public:
    Vec3 force; // impulse applied on the V key, world axes

    // Every frame: the impulse when V went down this frame.
    void onUpdate() override;
};

} // namespace sb
