/*
 * Plays the chosen emitter once a delay has passed.
 */
#include "feedback/PlayParticle.h"

#include "engine/particles/ParticleEmitter.h"

namespace sb {

SB_REGISTER(PlayParticle, Behaviour) {
    t.field("ps", &PlayParticle::ps, "the emitter to play").op("Play", &PlayParticle::Play);
}

void PlayParticle::Play(float delay) { startSequence(PlayPs(delay)); }

Task PlayParticle::PlayPs(float delay) {
    co_await WaitSeconds{delay};
    // Read after the wait, so the emitter set at that moment plays, not the one set at the call.
    if (ParticleEmitter* p = ps.get()) p->play();
    else fieldError("ps", "no particle emitter is set");
}

} // namespace sb
