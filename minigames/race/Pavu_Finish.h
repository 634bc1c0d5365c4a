// The finish-line trigger: the player passing it crosses the line and switches
// the finish confetti on. Rivals passing it cause nothing.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class Pavu_Finish : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SceneObject> confettiHolder; // inactive holder of the finish confetti, activated when the player passes

    // Creation: reports a missing confetti holder once.
    void onCreate() override;
    // A collider whose tree's root is tagged "Player": confetti on, then FinishLine on its player.
    void onTriggerEnter(Collider3D& other) override;
};

} // namespace sb
