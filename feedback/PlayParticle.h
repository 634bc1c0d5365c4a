// Plays an emitter after a delay when told to (bound to events in scene data).
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class ParticleEmitter;

class PlayParticle : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<ParticleEmitter> ps; // the emitter to play

    // Each call starts its own wait; calls do not cancel each other.
    void Play(float delay);

private:
    Task PlayPs(float delay);
};

} // namespace sb
