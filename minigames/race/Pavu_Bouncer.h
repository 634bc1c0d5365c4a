// A bonus platform past the finish line. The duckless player landing on it is
// bounced up; the platform of multiplier 5 ends the race.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class AnimController;
class ParticleEmitter;

class Pavu_Bouncer : public Behaviour {
public:
    // Scene data, in registration order.
    int multipler = 1;              // the platform's multiplier; 5 marks the last platform
    Ref<ParticleEmitter> confetti;  // optional; played on each bounce on a platform other than the last
    Ref<SceneObject> finalConfetti; // optional; activated when the player lands on the last platform

    // Run-time state (not scene data).
    Ref<AnimController> anim; // own animation state machine, taken on creation

    // Creation: takes the own AnimController.
    void onCreate() override;
    // A contact with the duckless player: Bounce on the player, then the platform's own show
    // ("Bounce" and confetti, or the final confetti on the last platform) whether or not the
    // player reacted.
    void onContactBegin(const Contact& contact) override;
};

} // namespace sb
