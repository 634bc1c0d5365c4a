#include "feedback/ParticleDestructor.h"

#include "engine/core/Scene.h"
#include "engine/particles/ParticleEmitter.h"

namespace sb {

SB_REGISTER(ParticleDestructor, Behaviour) {}

void ParticleDestructor::onUpdate() {
    ParticleEmitter* p = object().getComponent<ParticleEmitter>();
    // Without an emitter there is nothing to wait for: the object goes like a finished effect.
    if (!p || !p->isPlaying()) scene().destroy(&object());
}

} // namespace sb
