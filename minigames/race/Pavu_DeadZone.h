// Water and other hazard volumes of the race course. A racer without a duck that
// touches one drowns; the player with a duck loses it, unless the zone itself is
// tagged "Respawn". A rival with a duck is not affected.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class Pavu_DeadZone : public Behaviour {
public:
    // A contact with the player or a rival (see above); anything else is ignored.
    void onContactBegin(const Contact& contact) override;
};

} // namespace sb
