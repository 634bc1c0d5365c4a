// Plays an emitter whenever an object with the given tag enters this trigger volume.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace sb {

class ParticleEmitter;

class PlayParticleOnTrigger : public Behaviour {
public:
    // Scene data, in registration order.
    std::string objectTag = "Player"; // exact, case-sensitive tag of the entering object
    Ref<ParticleEmitter> ps;          // the emitter to play

    void onTriggerEnter(Collider3D& other) override;
};

} // namespace sb
