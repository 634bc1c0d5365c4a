/*
 * Turns physics contacts into crushes of the Jolvex_Piece touched. A contact is first resolved to
 * the object that owns the piece, then either crushed at once or, for a fresh piece on a crusher
 * that keeps cutting, put in waiting_. Each physics step goes through that list and crushes the
 * pieces whose fresh time has run out, unless the contact ended first. Contacts, the list and the
 * Crush op all end in the private crush, which decides whether the piece may break and raises
 * onShatter.
 */
#include "minigames/misc/crush/CollisionShatter.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/crush/Jolvex_Piece.h"

namespace sb {

SB_REGISTER(CollisionShatter, Behaviour) {
    t.field("steps", &CollisionShatter::steps, "not read: a piece's own count decides its cutting steps")
        .field("onShatter", &CollisionShatter::onShatter,
               "after each crush it caused, with the piece (sound, haptics, effects)")
        .field("keepCutting", &CollisionShatter::keepCutting,
               "crush what still touches it once it is no longer fresh (a saw)")
        .op("Crush", &CollisionShatter::Crush);
}

SceneObject* CollisionShatter::pieceObject(const Contact& contact) {
    // The piece is the body's object when the collider touched is one of its parts.
    SceneObject* other = contact.other;
    if (contact.collider)
        if (RigidBody3D* body = contact.collider->attachedBody()) other = &body->object();
    return other;
}

void CollisionShatter::onContactBegin(const Contact& contact) {
    SceneObject* other = pieceObject(contact);
    if (!other) return;
    if (keepCutting)
        if (Jolvex_Piece* piece = other->getComponent<Jolvex_Piece>(); piece && piece->fresh(time().time)) {
            // A piece with several colliders can begin several contacts; it is listed once.
            for (const Ref<SceneObject>& w : waiting_)
                if (w.get() == other) return;
            waiting_.emplace_back(other);
            return;
        }
    crush(other, false);
}

void CollisionShatter::onContactEnd(const Contact& contact) {
    SceneObject* other = pieceObject(contact);
    // Entries whose object no longer exists are dropped along the way.
    std::erase_if(waiting_, [other](const Ref<SceneObject>& w) { return !w || w.get() == other; });
}

void CollisionShatter::onPhysicsStep() {
    const double now = time().time;
    for (size_t i = 0; i < waiting_.size();) {
        SceneObject* o = waiting_[i].get();
        Jolvex_Piece* piece = o ? o->getComponent<Jolvex_Piece>() : nullptr;
        if (piece && piece->fresh(now)) {
            ++i;
            continue;
        }
        // Removed before the crush, so the list no longer holds the piece when onShatter's
        // listeners run. The next entry moves into index i, which is why i is not advanced here.
        waiting_.erase(waiting_.begin() + std::ptrdiff_t(i));
        crush(o, false);
    }
}

void CollisionShatter::Crush(SceneObject* target) { crush(target, true); }

void CollisionShatter::crush(SceneObject* target, bool evenFresh) {
    if (!target) return;
    Jolvex_Piece* piece = target->getComponent<Jolvex_Piece>();
    // Crushed already (by another contact of this step) or only just made.
    if (!piece || piece->crushed() || (!evenFresh && piece->fresh(time().time))) return;
    piece->Shatter();
    // Shatter can leave the piece whole when its cut does not start, so the event depends on the
    // state afterwards and not on the call.
    if (piece->crushed()) onShatter.invoke(target);
}

} // namespace sb
