#include "minigames/misc/flick/Fubo_Player.h"

#include "engine/physics/RigidBody3D.h"

namespace sb {

// Scene data reads the grab fields (they come first, with the base's registration);
// the constraint flags are taken from the body at run time.
SB_REGISTER(Fubo_Player, GrabObjectToMove) {}

void Fubo_Player::onStart() {
    GrabObjectToMove::onStart();
    if (RigidBody3D* body = rb.get()) rbConstraints = body->constraints();
}

void Fubo_Player::onPointerDown() {
    GrabObjectToMove::onPointerDown();
    if (!isDragged) return;
    transform().setLocalEulerAngles(Vec3::zero());
    if (RigidBody3D* body = rb.get()) body->setConstraints(uint8_t(rbConstraints | FreezeRotation));
}

void Fubo_Player::onPointerUp() {
    const bool held = isDragged;
    GrabObjectToMove::onPointerUp();
    if (held) restoreConstraints();
}

void Fubo_Player::onDisable() {
    const bool held = isDragged;
    GrabObjectToMove::onDisable();
    if (held) restoreConstraints();
}

void Fubo_Player::restoreConstraints() {
    if (RigidBody3D* body = rb.get()) body->setConstraints(rbConstraints);
}

} // namespace sb
