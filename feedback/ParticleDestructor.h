// Removes a one-shot effect object once the emitter on it has finished.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ParticleDestructor : public Behaviour {
public:
    void onUpdate() override;
};

} // namespace sb
