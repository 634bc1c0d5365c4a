/*
 * Takes the sibling rigid body and an exact z test once at start; later movement does not update
 * `standing`.
 */
#include "minigames/misc/bomb/Moxa_Avatar.h"

#include "engine/physics/RigidBody3D.h"

namespace sb {

SB_REGISTER(Moxa_Avatar, Behaviour) {}

void Moxa_Avatar::onStart() {
    rb = Ref<RigidBody3D>(object().getComponent<RigidBody3D>());
    standing = transform().position().z == 0;
}

} // namespace sb
