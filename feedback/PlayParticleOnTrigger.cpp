/*
 * Plays the chosen emitter when a collider whose object carries the wanted tag enters.
 */
#include "feedback/PlayParticleOnTrigger.h"

#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider3D.h"

namespace sb {

SB_REGISTER(PlayParticleOnTrigger, Behaviour) {
    t.field("objectTag", &PlayParticleOnTrigger::objectTag, "exact, case-sensitive tag of the entering object")
        .field("ps", &PlayParticleOnTrigger::ps, "the emitter to play");
}

void PlayParticleOnTrigger::onTriggerEnter(Collider3D& other) {
    // Tested before the emitter, so a missing emitter is reported only when a matching object
    // enters.
    if (other.object().tag != objectTag) return;
    if (ParticleEmitter* p = ps.get()) p->play();
    else fieldError("ps", "no particle emitter is set");
}

} // namespace sb
