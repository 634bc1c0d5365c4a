// The 3D physics world: an engine system stepping a Bullet world with the engine's
// fixed step. The app (or a test) owns it and adds it with engine.addSystem(&world);
// the physics components find it with engine().system<PhysicsWorld>().
//
// Each physics step, after the behaviours' physics-step calls:
//   1. the gravity is read from engine.physics().gravity;
//   2. changes made by gameplay are pushed into the world: new, removed or changed
//      bodies, colliders and joints, moved transforms (dynamic bodies are placed
//      there, kinematic bodies travel there, static colliders move);
//   3. the world steps; dynamic bodies are written back to their transforms
//      (parents before children); clothes step;
//   4. contact begin/end and trigger enter/exit calls go to the behaviours of both
//      objects (the collider's object, and the body's object when the collider sits
//      below it), active and enabled ones that have had their first-frame call,
//      ordered by the colliders' creation order. Destroys, re-parenting and changes to bodies and colliders requested
//      inside these calls are safe and take effect later.
// A collider disabled while touching brings its end/exit call at the next step;
// one destroyed while touching brings none. While no behaviour of the scene has a
// contact or trigger call, contacts are not gathered at all (touchingPairCount is
// 0); the first step after one appears reports the pairs touching then as beginning.
//
// Who meets whom: a dynamic body meets everything; a kinematic body or a static
// collider meets only dynamic bodies; a trigger notices every collider it overlaps
// as long as one of the two belongs to a body. Layer pairs switched off with
// setLayerCollision and collider pairs ignored with ignoreCollision never meet.
//
// Pointer presses: when the primary pointer goes down, a ray from the main camera
// through the pointer picks the first collider hit (triggers included, see
// setPointerTriggers) and its object's behaviours get onPointerDown (and the body's
// object's, when the collider sits below its body); when that pointer is released
// the same objects' behaviours get onPointerUp, if they still exist. Presses the
// interface has captured are left alone.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <vector>

namespace sb {

class RigidBody3D;
class Collider3D;
class Joint3D;
class ClothSim;

// Must not outlive the engine it was made for.
class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void sceneActivated(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;
    void physicsStep(float dt) override;
    void pointerPhase() override;

    Engine& engine() const { return engine_; }

    // --- who meets whom ----------------------------------------------------------------
    // Layers 0..31; every pair collides until switched off. Takes effect at once.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;
    // Two colliders that never meet (or meet again with ignore = false).
    void ignoreCollision(Collider3D& a, Collider3D& b, bool ignore = true);
    bool collisionIgnored(const Collider3D& a, const Collider3D& b) const;

    // Dynamic bodies that fall below this height are reported once and stop being
    // simulated until they are placed again or woken.
    void setKillHeight(float y) { killHeight_ = y; }
    float killHeight() const { return killHeight_; }

    // --- queries (they see the transforms as they are now) -----------------------------
    // The first collider hit by a ray; `direction` need not be unit length.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kUnlimited,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider hit, nearest first (one hit per collider).
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider touching or inside the sphere, in creation order.
    std::vector<Collider3D*> overlapSphere(Vec3 centre, float radius, uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Collide);
    // An explosion: every body that carries one of the colliders overlapping the sphere
    // on its own object (colliders without a body of their own are skipped) gets
    // addExplosionForce once. Returns those bodies, in the order pushed.
    std::vector<RigidBody3D*> explode(float strength, Vec3 centre, float radius, float centreDrop = 0,
                                      Push mode = Push::Force, uint32_t layerMask = kAllLayers);

    // Whether pointer presses see triggers (default: yes) and which layers they see.
    void setPointerTriggers(QueryTriggers t) { pointerTriggers_ = t; }
    void setPointerLayerMask(uint32_t mask) { pointerMask_ = mask; }

    // Counts of what is registered (bodies, colliders, joints, clothes).
    int bodyCount() const;
    int colliderCount() const;
    // Pairs kept apart by ignoreCollision whose colliders are both still here.
    int ignoredPairCount() const;
    int jointCount() const;
    // Touching collider pairs after the last step (solid contacts and trigger overlaps),
    // counted while something listens for contacts.
    int touchingPairCount() const;

    // --- component side ---------------------------------------------------------------
    struct Internals;
    Internals& internals() { return *in_; }
    void addBody(RigidBody3D& b);
    void removeBody(RigidBody3D& b);
    void addCollider(Collider3D& c);
    void removeCollider(Collider3D& c);
    void addJoint(Joint3D& j);
    void removeJoint(Joint3D& j);
    void addCloth(ClothSim& c);
    void removeCloth(ClothSim& c);

private:
    Engine& engine_;
    std::unique_ptr<Internals> in_;
    float killHeight_ = -1000;
    QueryTriggers pointerTriggers_ = QueryTriggers::Collide;
    uint32_t pointerMask_ = kAllLayers;
};

// The world of the engine `b` runs in, or nullptr.
PhysicsWorld* findPhysicsWorld(const Behaviour& b);

} // namespace sb
