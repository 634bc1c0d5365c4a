/*
 * Turns a contact with a duckless player into a call to Bounce on that player, then runs the
 * platform's own effects, which differ only between multiplier 5 and the rest.
 */
#include "minigames/race/Pavu_Bouncer.h"

#include "engine/anim/AnimController.h"
#include "engine/particles/ParticleEmitter.h"
#include "minigames/race/Pavu_Player.h"

namespace sb {

SB_REGISTER(Pavu_Bouncer, Behaviour) {
    t.field("multipler", &Pavu_Bouncer::multipler, "the platform's multiplier; 5 marks the last platform")
        .field("confetti", &Pavu_Bouncer::confetti, "optional; played on each bounce on a platform other than the last")
        .field("finalConfetti", &Pavu_Bouncer::finalConfetti,
               "optional; activated when the player lands on the last platform");
}

void Pavu_Bouncer::onCreate() {
    anim = object().getComponent<AnimController>();
    // Multiplier 5 is exempt because the Bounce trigger below is never set on that platform.
    if (!anim && multipler != 5) fieldError("anim", "the platform has no AnimController; it does not animate");
}

void Pavu_Bouncer::onContactBegin(const Contact& contact) {
    SceneObject* other = contact.other;
    if (!other || other->tag != "Player") return;
    Pavu_Player* player = other->getComponent<Pavu_Player>();
    if (!player || player->curDuck) return;
    // The transform goes along because the player keeps it as the goal of a later swim, should it
    // fall into the water.
    player->Bounce(&transform(), multipler);
    if (multipler != 5) {
        if (AnimController* a = anim.get()) a->setTrigger("Bounce");
        if (ParticleEmitter* c = confetti.get()) c->play();
    } else if (SceneObject* f = finalConfetti.get()) {
        f->setActive(true);
    }
}

} // namespace sb
