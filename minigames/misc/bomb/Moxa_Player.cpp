/*
 * Runs the bomb from release to removal. onStart hooks Explode to the drag's release and sizes the
 * outline from the same radius the blast uses. Explode queries the physics world for colliders in
 * range, switches each struck character to a ragdoll through Moxa_Ragdoll before pushing the body,
 * then leaves an effect behind and destroys the bomb.
 */
#include "minigames/misc/bomb/Moxa_Player.h"

#include "controls/DragMouseToMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/LineStripRef.h"
#include "minigames/misc/bomb/Moxa_Ragdoll.h"

#include <string>

namespace sb {

SB_REGISTER(Moxa_Player, Behaviour) {
    t.field("bombMesh", &Moxa_Player::bombMesh, "visible body; the effect appears at its position")
        .field("line", &Moxa_Player::line, "carries the CircleOutline of the blast radius")
        .field("radius", &Moxa_Player::radius, "blast radius, world units")
        .field("power", &Moxa_Player::power, "explosion force strength, newtons at the centre")
        .field("upforce", &Moxa_Player::upforce, "carried in scene data; the blast does not read it")
        .field("explosions", &Moxa_Player::explosions, "effect templates; one is chosen per blast")
        .op("Explode", &Moxa_Player::Explode);
}

void Moxa_Player::onStart() {
    if (auto* drag = object().getComponent<DragMouseToMove>()) {
        // The listener tests a Ref instead of using a bare this, so a release raised once the bomb
        // is gone does nothing.
        Ref<Moxa_Player> self(this);
        drag->OnRelease.addListener([self] {
            if (self) self->Explode();
        });
    } else {
        fieldError("DragMouseToMove", "no DragMouseToMove on the bomb; it never explodes");
    }
    // A missing line and a line without a CircleOutline both end as null here; the message below
    // tells them apart.
    CircleOutline* outline = line ? line->object().getComponent<CircleOutline>() : nullptr;
    if (outline) outline->setRadius(radius, radius);
    else
        fieldError("line", line ? "has no CircleOutline; the blast radius is not shown"
                                : "is not set; the blast radius is not shown");
}

void Moxa_Player::Explode() {
    // The drag raises its release once per release; a bomb goes off once.
    if (exploded_) return;
    exploded_ = true;
    const Vec3 p = transform().position();
    if (PhysicsWorld* world = findPhysicsWorld(*this)) {
        for (Collider3D* c : world->overlapSphere(p, radius)) {
            // Only a body on the collider's own object is pushed; a collider that is
            // part of a parent's body is not.
            RigidBody3D* rb = c->object().getComponent<RigidBody3D>();
            if (!rb) continue;
            // The ragdoll component is looked up on the root, so one limb in range switches the
            // whole character. A character that cannot switch leaves isRagged false, yet its body
            // is still stopped and pushed.
            if (auto* ragdoll = rb->transform().root()->object().getComponent<Moxa_Ragdoll>())
                if (!ragdoll->isRagged) ragdoll->EnableRagdoll();
            rb->setVelocity({0, 0, 0});
            Log::info("Moxa_Player: \"" + rb->object().path() + "\" stopped before the blast, velocity (0, 0, 0)");
            rb->addExplosionForce(power, p, radius, 0, Push::Force);
        }
    }
    showEffect(bombMesh ? bombMesh->position() : p);
    // Reached without a physics world or a usable effect too, so the bomb is removed in those
    // cases as well.
    scene().destroy(&object());
}

void Moxa_Player::showEffect(Vec3 at) {
    if (explosions.empty()) {
        fieldError("explosions", "is empty; the blast shows no effect");
        return;
    }
    if (!bombMesh) fieldError("bombMesh", "is not set; the effect appears at the bomb's own place");
    // The pick indexes the list unchecked, so it relies on range leaving out its upper bound:
    // three entries must give 0, 1 or 2.
    const int pick = engine().random().range(0, int(explosions.size()));
    const Ref<SceneObject>& effect = explosions[size_t(pick)];
    // An empty entry is reported and not drawn again, so that blast goes without an effect.
    if (!effect) {
        fieldError("explosions", "entry " + std::to_string(pick) + " is empty; the blast shows no effect");
        return;
    }
    SceneObject* copy = scene().instantiate(*effect);
    copy->transform().setPositionAndRotation(at, Quat::identity());
}

} // namespace sb
