/*
 * Each frame a ray goes from this object towards the player, and the hits are walked in the order
 * raycastAll returns them. The walk ends at the first platform that qualifies for fading, or at
 * the player. Every renderer faded so far stays in changedMeshes, which is what restoreAll goes
 * through to put the alpha back to 1.
 */
#include "camera/FadeObstructingObjects.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/RendererRef.h"

namespace sb {

namespace {
// A player falling faster than this (units per second, downwards) is on its way
// past the platform; fading it would only flicker.
constexpr float kFallingSpeed = -5.0f;
} // namespace

SB_REGISTER(FadeObstructingObjects, Behaviour) {}

void FadeObstructingObjects::onStart() {
    player = scene().findWithTag("Player");
    changedMeshes = {};
}

void FadeObstructingObjects::onUpdate() {
    SceneObject* target = player.get();
    PhysicsWorld* world = findPhysicsWorld(*this);
    if (!target || !world) {
        if (!target) fieldErrorOnce("player", "no object is tagged \"Player\"; nothing is faded");
        return;
    }
    const Vec3 from = transform().position();
    const Vec3 playerPos = target->transform().position();
    const Vec3 toPlayer = playerPos - from;
    // With both at the same point there is no direction to cast along.
    if (toPlayer.sqrLength() == 0) return;
    const Vec3 dir = toPlayer.normalized();

    float verticalSpeed = 0;
    if (RigidBody3D* body = target->getComponent<RigidBody3D>()) verticalSpeed = body->velocity().y;
    else fieldErrorOnce("player", "the player has no RigidBody3D; its fall speed reads as 0");

    for (const RaycastHit& hit : world->raycastAll(from, dir)) {
        if (!hit.collider) continue;
        SceneObject& hitObject = hit.collider->object();
        if (hitObject.tag == "Platform") {
            Vec3 lo, hi;
            hit.collider->bounds(lo, hi);
            // The height test leaves alone a platform the player is on or above: with a top at 3,
            // a player at 2.5 lets it fade, one at 3 or higher does not. The speed test is strict
            // too, so a fall at exactly -5 skips the platform.
            if (playerPos.y < hi.y && verticalSpeed > kFallingSpeed) {
                fade(hitObject);
                return;
            }
            continue;
        }
        // Hits beyond an obstacle that is not the player are still examined, so a platform further
        // along can be faded again in this same frame.
        restoreAll();
        if (&hitObject == target) return;
    }
}

void FadeObstructingObjects::fade(SceneObject& platform) {
    RendererRef* renderer = platform.getComponent<RendererRef>();
    if (!renderer) renderer = platform.getComponentInChildren<RendererRef>();
    if (!renderer) return;
    setAlpha(*renderer, kFadedAlpha);
    // A platform can be faded for many frames running; without this search the list would gain an
    // entry in each of them.
    for (const Ref<RendererRef>& r : changedMeshes)
        if (r.get() == renderer) return;
    changedMeshes.emplace_back(renderer);
}

void FadeObstructingObjects::restoreAll() {
    for (const Ref<RendererRef>& r : changedMeshes)
        if (RendererRef* renderer = r.get()) setAlpha(*renderer, 1);
}

void FadeObstructingObjects::setAlpha(RendererRef& renderer, float alpha) {
    // The renderer's own copy, so that platforms sharing the material stay as they are.
    MaterialRef* m = renderer.material(0);
    if (!m) return;
    // Read, change, write back: only the alpha differs, so the tint is kept.
    ColorRgba c = m->getColor("_BaseColor");
    c.a = alpha;
    m->setColor("_BaseColor", c);
}

} // namespace sb
