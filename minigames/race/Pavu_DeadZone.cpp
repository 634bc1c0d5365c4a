/*
 * Sorts contacts by the tag of the object touched and passes them to that racer's own Drown or
 * OnObstacle, keeping no state.
 */
#include "minigames/race/Pavu_DeadZone.h"

#include "minigames/race/Pavu_Bot.h"
#include "minigames/race/Pavu_Player.h"

namespace sb {

SB_REGISTER(Pavu_DeadZone, Behaviour) {}

void Pavu_DeadZone::onContactBegin(const Contact& contact) {
    SceneObject* other = contact.other;
    if (!other) return;
    if (other->tag == "Player") {
        if (Pavu_Player* player = other->getComponent<Pavu_Player>()) {
            // OnObstacle empties curDuck, so the player's next contact with a zone takes this
            // branch.
            if (!player->curDuck) player->Drown();
            else if (object().tag != "Respawn") player->OnObstacle();
        }
    }
    if (other->tag == "Bot") {
        Pavu_Bot* bot = other->getComponent<Pavu_Bot>();
        if (bot && !bot->curDuck) bot->Drown();
    }
}

} // namespace sb
