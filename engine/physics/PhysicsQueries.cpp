// Ray and sphere queries, explosions, and pointer presses on colliders.
#include "engine/physics/PhysicsInternal.h"

#include "engine/core/Input.h"
#include "engine/core/ViewCamera.h"

#include <algorithm>
#include <unordered_map>

namespace sb {

namespace {

// Queries of unlimited length stop this far away.
constexpr float kFarAway = 100000;

// A null collider is refused here, so callers can pass on a lookup that found nothing. A trigger
// is dropped only under QueryTriggers::Ignore, and its layer must be in the mask like any other's.
bool acceptCollider(const ColliderState* c, uint32_t mask, QueryTriggers triggers) {
    return c && (mask & layerBit(c->layer)) && !(c->trigger && triggers == QueryTriggers::Ignore);
}

// Bullet reports compound children by index; everything else by its proxy.
struct RayCollector : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Internals& in;
    uint32_t mask;
    QueryTriggers triggers;
    bool all;
    btVector3 from, to;
    std::vector<RaycastHit> hits; // every collider's nearest hit (all)
    RaycastHit best;              // the nearest hit (first only)
    bool found = false;

    // `f` and `e` must be the same two points that are given to rayTest, because hit fractions are
    // turned back into points and distances with them.
    RayCollector(const PhysicsWorld::Internals& i, uint32_t m, QueryTriggers t, bool a, btVector3 f, btVector3 e)
        : in(i), mask(m), triggers(t), all(a), from(f), to(e) {}

    // Replaces Bullet's group and mask test. Layers can't be judged yet, since one compound body
    // may hold colliders of several layers, so addSingleResult checks them per collider.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Proxy* p = proxyOf(r.m_collisionObject);
        // Handing back the current closest fraction leaves the ray's reach as it was, so a hit
        // that is turned down never hides a collider behind it.
        if (!p) return m_closestHitFraction;
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = in.colliderAt(*p, index);
        if (!acceptCollider(c, mask, triggers)) return m_closestHitFraction;
        // The fraction runs from 0 at `from` to 1 at `to`: on a ray of length 50, a fraction of
        // 0.2 gives a distance of 10.
        btScalar f = r.m_hitFraction;
        RaycastHit hit;
        hit.collider = c->owner;
        hit.point = fromBt(from.lerp(to, f));
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal of almost no length stays as it is, since normalizing it would divide by about
        // zero.
        hit.normal = fromBt(n.fuzzyZero() ? n : n.normalized());
        hit.distance = float((to - from).length() * f);
        m_collisionObject = r.m_collisionObject;
        if (all) {
            // A mesh can report several of its triangles, so a collider already listed only has
            // its entry replaced by a nearer hit.
            auto it =
                std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == c->owner; });
            if (it == hits.end()) hits.push_back(hit);
            else if (hit.distance < it->distance) *it = hit;
            // The fraction stays unlowered in this mode; otherwise Bullet would cut the ray short
            // and miss colliders farther along.
            return m_closestHitFraction;
        }
        if (!found || hit.distance < best.distance) best = hit;
        found = true;
        // Shortens the ray for the rest of the test. Objects arrive in no order of distance, so
        // this is what lets Bullet skip those beyond the best hit so far.
        m_closestHitFraction = f;
        return f;
    }
};

// Gathers the colliders that touch the probe, each once. `probe` must be set before the test, as
// it tells which side of a contact is the other object.
struct SphereCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<ColliderState*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Contact points may be reported across a small gap, with a positive distance; touching at
        // exactly 0 counts as an overlap.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        // A compound child or a whole shape is ours; a triangle of a mesh is not, its object is.
        ColliderState* c = colliderOfShape(other->getCollisionShape());
        if (!c) {
            const Proxy* p = proxyOf(other->getCollisionObject());
            c = p ? p->collider : nullptr;
        }
        // One collider can give several contact points, hence the search before adding.
        if (acceptCollider(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

} // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative lengths.
    // `hit` is left untouched whenever the result is false.
    if (!origin.isFinite() || !direction.isFinite() || direction.sqrLength() < 1e-12f || !(maxDistance > 0))
        return false;
    in_->prepare(false);
    Vec3 d = direction.normalized();
    // An infinite maxDistance passes the check above and becomes 100000 here, which keeps the
    // ray's end finite; 25 stays 25.
    float length = std::min(maxDistance, kFarAway);
    btVector3 from = toBt(origin), to = toBt(origin + d * length);
    RayCollector cb(*in_, layerMask, triggers, false, from, to);
    in_->dynamics.rayTest(from, to, cb);
    if (cb.found) hit = cb.best;
    return cb.found;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
    if (!origin.isFinite() || !direction.isFinite() || direction.sqrLength() < 1e-12f || !(maxDistance > 0)) return {};
    in_->prepare(false);
    Vec3 d = direction.normalized();
    float length = std::min(maxDistance, kFarAway);
    btVector3 from = toBt(origin), to = toBt(origin + d * length);
    RayCollector cb(*in_, layerMask, triggers, true, from, to);
    in_->dynamics.rayTest(from, to, cb);
    // Bullet's order of reporting means nothing to callers, so hits go nearest first, and equal
    // distances are settled by collider id to keep the result repeatable.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->state()->id < b.collider->state()->id;
    });
    return cb.hits;
}

std::vector<Collider3D*> PhysicsWorld::overlapSphere(Vec3 centre, float radius, uint32_t layerMask,
                                                     QueryTriggers triggers) {
    if (!centre.isFinite() || !isFinite(radius) || radius < 0) return {};
    in_->prepare(false);
    // A radius of 0 is allowed and acts as a tiny sphere of 0.0001, so the call can ask what lies
    // at a point.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe lives on the stack and is never added to the world, so there is nothing to remove
    // afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    SphereCollector cb;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = triggers;
    in_->dynamics.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    std::vector<Collider3D*> out;
    out.reserve(cb.found.size());
    for (ColliderState* c : cb.found) out.push_back(c->owner);
    return out;
}

std::vector<RigidBody3D*> PhysicsWorld::explode(float strength, Vec3 centre, float radius, float centreDrop, Push mode,
                                                uint32_t layerMask) {
    std::vector<RigidBody3D*> pushed;
    // Triggers are asked for too, so a trigger within the radius is enough to get the body on its
    // object pushed.
    for (Collider3D* c : overlapSphere(centre, radius, layerMask, QueryTriggers::Collide)) {
        RigidBody3D* rb = c->object().getComponent<RigidBody3D>();
        // A body with several colliders in the sphere turns up once for each, but must receive the
        // force only once.
        if (!rb || std::find(pushed.begin(), pushed.end(), rb) != pushed.end()) continue;
        rb->addExplosionForce(strength, centre, radius, centreDrop, mode);
        pushed.push_back(rb);
    }
    return pushed;
}

// Sends a press to the collider under the pointer and remembers who got it, so that the release
// goes to the same objects even if the pointer has moved off them. Down is handled before up, so a
// press and release seen in one call are both delivered.
void PhysicsWorld::pointerPhase() {
    Scene* scene = engine_.activeScene();
    if (!scene) return;
    const Input& input = engine_.input();
    auto receivers = [](Collider3D& c) {
        std::vector<Ref<SceneObject>> out{Ref<SceneObject>(&c.object())};
        // The body's object is added only when it differs from the collider's; otherwise its
        // behaviours would be called twice.
        if (RigidBody3D* rb = c.attachedBody(); rb && &rb->object() != &c.object()) out.emplace_back(&rb->object());
        return out;
    };
    if (input.pointerDown()) {
        // Cleared before the early return, so a press captured by the interface also forgets the
        // last one and its release reaches no collider.
        in_->pressed.clear();
        // A press that began on the interface is the interface's.
        if (input.pointerCaptured()) return;
        if (ViewCamera* camera = ViewCamera::main(*scene)) {
            Vec3 p = input.pointerPosition();
            Ray ray = camera->screenPointToRay({p.x, p.y});
            RaycastHit hit;
            if (raycast(ray.origin, ray.direction, hit, camera->farClip, pointerMask_, pointerTriggers_)) {
                in_->pressed = receivers(*hit.collider);
                // The list holds Refs and each is looked up just before use, because a handler may
                // destroy an object that comes later in it.
                for (auto& r : in_->pressed)
                    if (SceneObject* o = r.get())
                        forEachReceiver(*o, HookPointerDown, [](Behaviour& b) { b.onPointerDown(); });
            }
        }
    }
    if (input.pointerUp()) {
        std::vector<Ref<SceneObject>> released;
        // Swapping empties the stored list before any handler runs, so one press gets at most one
        // release.
        released.swap(in_->pressed);
        for (auto& r : released)
            if (SceneObject* o = r.get()) forEachReceiver(*o, HookPointerUp, [](Behaviour& b) { b.onPointerUp(); });
    }
}

} // namespace sb
