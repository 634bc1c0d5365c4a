// Lets scene data and animation events remove the object after a while.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class DestroyScript : public Behaviour {
public:
    // Destroys the own object after `timer` seconds of game time (at the end of
    // this frame when `timer` is zero or less).
    void Destroy(float timer);
};

} // namespace sb
