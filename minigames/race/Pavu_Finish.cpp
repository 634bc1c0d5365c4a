/*
 * Reacts to colliders entering the finish trigger by switching on the confetti and telling the
 * player that the line is crossed, which turns a later drowning into a swim.
 */
#include "minigames/race/Pavu_Finish.h"

#include "engine/physics/Collider3D.h"
#include "minigames/race/Pavu_Player.h"

namespace sb {

SB_REGISTER(Pavu_Finish, Behaviour) {
    t.field("confettiHolder", &Pavu_Finish::confettiHolder,
            "inactive holder of the finish confetti, activated when the player passes");
}

void Pavu_Finish::onCreate() {
    if (!confettiHolder)
        fieldError("confettiHolder", "no confetti holder is set; the line is crossed without confetti");
}

void Pavu_Finish::onTriggerEnter(Collider3D& other) {
    // The tag is read at the root, so a collider on a child object of the player counts too.
    SceneTransform* root = other.transform().root();
    if (!root || root->object().tag != "Player") return;
    if (SceneObject* holder = confettiHolder.get()) holder->setActive(true);
    if (Pavu_Player* player = other.object().getComponentInParent<Pavu_Player>()) player->FinishLine();
}

} // namespace sb
