#include "minigames/misc/crush/CollisionShatter.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/crush/Jolvex_Piece.h"

namespace sb {

SB_REGISTER(CollisionShatter, Behaviour) {
    t.field("steps", &CollisionShatter::steps)
        .field("onShatter", &CollisionShatter::onShatter)
        .op("Crush", &CollisionShatter::Crush);
}

void CollisionShatter::onContactBegin(const Contact& contact) {
    // The piece is the body's object when the collider touched is one of its parts.
    SceneObject* other = contact.other;
    if (contact.collider)
        if (RigidBody3D* body = contact.collider->attachedBody()) other = &body->object();
    crush(other, false);
}

void CollisionShatter::Crush(SceneObject* target) { crush(target, true); }

void CollisionShatter::crush(SceneObject* target, bool evenFresh) {
    if (!target) return;
    Jolvex_Piece* piece = target->getComponent<Jolvex_Piece>();
    // Crushed already (by another contact of this step) or only just made.
    if (!piece || piece->crushed() || (!evenFresh && piece->fresh(time().time))) return;
    piece->Shatter();
    if (piece->crushed()) onShatter.invoke(target);
}

} // namespace sb
