// Bullet-side state of the physics components. Private to engine/physics: only
// its .cpp files include it, so no Bullet type reaches a public header.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/ClothSim.h"
#include "engine/physics/Collider3D.h"
#include "engine/physics/Joint3D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace sb {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline bool finite(Quat q) { return isFinite(q.x) && isFinite(q.y) && isFinite(q.z) && isFinite(q.w); }
// x * 0 is 0 for every finite x and NaN for an infinity or a NaN, so one sum of
// such products tells whether all the values are finite, without a branch each.
inline float finiteProbe(const btVector3& v) { return v.x() * 0.0f + v.y() * 0.0f + v.z() * 0.0f; }
// Read straight from the matrix: no rotation is built just to be checked.
inline float finiteProbe(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return finiteProbe(t.getOrigin()) + finiteProbe(m[0]) + finiteProbe(m[1]) + finiteProbe(m[2]);
}
inline bool finite(const btTransform& t) { return finiteProbe(t) == 0.0f; }
// A body's state after a step: its pose and both velocities.
inline bool finiteState(const btRigidBody& r) {
    return finiteProbe(r.getWorldTransform()) + finiteProbe(r.getLinearVelocity()) +
               finiteProbe(r.getAngularVelocity()) ==
           0.0f;
}
struct ColliderState;

std::string vecText(Vec3 v);
// One key per unordered pair of ids.
inline uint64_t pairKey(uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a; }

bool finiteParams(const Collider3D::ShapeParams& p);
// One error line per bad stretch, naming the collider's object.
void reportBadShape(ColliderState& c);

// World pose of a transform; roots are read without building their matrix.
inline void worldPose(const SceneTransform& t, Vec3& p, Quat& q) {
    if (!t.parent()) {
        p = t.localPosition();
        q = t.localRotation();
    } else {
        p = t.position();
        q = t.rotation();
    }
}

struct BodyState;
struct ColliderState;

// The user pointer of every Bullet collision object we own.
enum class ProxyKind : uint8_t { Body, Collider };
struct Proxy {
    ProxyKind kind = ProxyKind::Body;
    BodyState* body = nullptr;         // the body, or the body a trigger follows
    ColliderState* collider = nullptr; // own object's collider, or a body's only collider
};

// One link between a collider's object and its body's object (or the root).
struct HierarchyLink {
    const SceneTransform* transform;
    const SceneTransform* parent;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

struct ColliderState {
    Collider3D* owner = nullptr;
    SceneObject* sceneObject = nullptr;  // the owner's, read every step
    SceneTransform* transform = nullptr; // the owner's object's
    uint32_t id = 0;
    PhysicsWorld::Internals* world = nullptr;
    BodyState* body = nullptr; // solid: part of its shape; trigger: follows it
    // Ids of the colliders it was told to ignore: their pairs leave the world's set
    // with it (an id is never given again, so a stale one here is harmless).
    std::vector<uint32_t> ignoring;

    // As applied to Bullet; compared with the component before each step.
    bool trigger = false;
    int layer = 0;
    Collider3D::ShapeParams params{};
    Vec3 worldScale{1, 1, 1};
    float friction = 0.6f, bounciness = 0;

    std::unique_ptr<btCollisionShape> shape; // null: no usable shape (e.g. an empty mesh)
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btCollisionObject> object; // own object: a static collider or a trigger
    bool objectInWorld = false;
    Proxy proxy;
    std::vector<HierarchyLink> chain;
    btTransform local = btTransform::getIdentity(); // pose in the body's frame (members)
    int childIndex = -1;

    bool needsResolve = true; // find the body it belongs to
    bool needsShape = true;   // rebuild the Bullet shape
    bool needsPlace = true;   // re-add its own object
    bool nanReported = false;
    bool hullWarned = false;
};

struct BodyState {
    RigidBody3D* owner = nullptr;
    SceneTransform* transform = nullptr; // the owner's object's, read every step
    uint32_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    Proxy proxy;
    std::vector<ColliderState*> solids;   // members that shape the body
    std::vector<ColliderState*> triggers; // triggers following it
    std::vector<ColliderState*> children; // compound child index -> collider
    bool inWorld = false;
    bool needsRebuild = true;
    bool needsRefilter = false;
    bool refiltering = false; // its pairs are being made again (see refilterBodies)

    // Settings as applied.
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    float drag = 0, angularDrag = 0.05f, dampingStep = 0;
    uint8_t constraints = FreezeNone;
    bool ccd = false;

    // The pose the transform had when we last read or wrote it.
    Vec3 syncedPosition;
    Quat syncedRotation;
    Vec3 syncedScale{1, 1, 1};
    int depth = 0;
    // The transform's change count when its pose, and its scale and depth, were
    // last compared: while it stays, the transform has not moved (never at first).
    uint64_t poseChange = ~0ull, shapeChange = ~0ull;

    bool hasMovePosition = false, hasMoveRotation = false, writeMove = false;
    Vec3 movePosition;
    Quat moveRotation;
    Vec3 prePosition;
    Quat preRotation;
    Vec3 velocityBeforeStep;
    btTransform lastGood = btTransform::getIdentity();
    bool outOfBounds = false;
    bool nanReported = false;
};

struct JointState {
    Joint3D* owner = nullptr;
    uint32_t id = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    Ref<RigidBody3D> builtWith; // the connected body the constraint was made for
    bool builtWithWorld = false;
    bool needsBuild = true;
    bool missingBodyReported = false;
};

// A touching collider pair after a step; `a` has the lower id.
struct TouchRecord {
    uint64_t key = 0;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    bool trigger = false;
    Vec3 point;
    Vec3 normal; // from b towards a
    bool operator<(const TouchRecord& o) const { return key < o.key; }
};

// A begin/end call waiting for delivery.
struct TouchEvent {
    bool begin = false;
    bool trigger = false;
    Ref<Collider3D> a, b;
    Ref<SceneObject> aBody, bBody;        // the bodies' objects when they differ from the colliders'
    Vec3 point, normal, relativeVelocity; // normal from b towards a; velocity of b relative to a
};

struct PairFilter : btOverlapFilterCallback {
    PhysicsWorld::Internals* in = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Internals {
    explicit Internals(PhysicsWorld& w);
    ~Internals();

    PhysicsWorld& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btEmptyShape emptyShape;
    btRigidBody anchor{0, nullptr, nullptr}; // the world side of joints without a connected body

    uint32_t layerMasks[kLayerCount];
    std::unordered_set<uint64_t> ignored;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<JointState>> joints;
    std::vector<ClothSim*> cloths;
    std::vector<BodyState*> writeOrder; // parents before children
    bool writeOrderDirty = true;
    bool structureDirty = true;
    bool refilterWanted = false; // some body's needsRefilter is set
    uint32_t nextId = 1;
    Vec3 gravity{0, -9.81f, 0};
    bool gravityReported = false;
    float stepLength = 0.02f;

    std::vector<TouchRecord> touching, scratch;
    std::vector<TouchEvent> pendingEnds, events;
    std::vector<Ref<SceneObject>> pressed;

    // --- build (PhysicsBuild.cpp) ---
    // Asked by the broadphase for every overlap it finds, each step: defined below,
    // inline, so that the question costs no more than Bullet's own mask test.
    static bool collidersMeet(const ColliderState& a, const ColliderState& b);
    bool proxiesMeet(const Proxy& a, const Proxy& b) const;
    void flush();
    // What flush does for one body whose colliders are in place already (else the
    // whole flush): a character switching each of its parts must not walk the
    // whole world for every part.
    void flushBody(BodyState& b);
    void resolve(ColliderState& c);
    void buildShape(ColliderState& c);
    // A static collider's new triangle mesh takes the old one's place in the world
    // (see buildShape); contact points no longer on it are dropped.
    void swapStaticMesh(ColliderState& c);
    void place(ColliderState& c);
    void removeOwnObject(ColliderState& c);
    void detachBody(BodyState& b);
    void rebuildBody(BodyState& b);
    void applyMass(BodyState& b);
    void applyDamping(BodyState& b);
    void applyFactors(BodyState& b);
    void applyGravityFlag(BodyState& b);
    // Every body marked needsRefilter meets again only whom the filter now lets it:
    // its pairs are dropped in one pass over the pair cache and found again from
    // the broadphase, so that refiltering many bodies at once stays linear.
    void refilterBodies();
    void buildJoint(JointState& j);
    void dropJoint(JointState& j);
    btTransform memberPose(const BodyState& b, const ColliderState& c) const;
    btTransform ownPose(const ColliderState& c) const;
    void wakeAround(const btCollisionObject& o);
    void markAllRefilter();

    // --- sync (PhysicsSync.cpp) ---
    void prepare(bool step);
    void checkBodySettings(BodyState& b);
    void checkCollider(ColliderState& c);
    void pushBody(BodyState& b, bool step);
    void placeFollowers(BodyState& b);
    void writeBack();
    void sortWriteOrder();

    // --- contacts (PhysicsContacts.cpp) ---
    ColliderState* colliderAt(const Proxy& p, int index) const;
    void collectTouching();
    void deliver();
    void forgetCollider(ColliderState& c);

    BodyState* findBody(const RigidBody3D* rb) const;
};

// The proxy of a Bullet object we own, or nullptr.
inline const Proxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const Proxy*>(o->getUserPointer()) : nullptr;
}
inline ColliderState* colliderOfShape(const btCollisionShape* s) {
    return s ? static_cast<ColliderState*>(s->getUserPointer()) : nullptr;
}

// Calls `fn` on every behaviour of `o` that takes `hook` now.
template <class F>
void forEachReceiver(SceneObject& o, uint32_t hook, F&& fn) {
    const auto& list = o.behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i].get();
        if (!(b->hooks() & hook) || !b->started() || !b->isEnabledAndVisible() || b->isBeingDestroyed()) continue;
        fn(*b);
    }
}

inline bool PhysicsWorld::Internals::collidersMeet(const ColliderState& a, const ColliderState& b) {
    const Internals* in = a.world;
    if (!in) return true;
    if (!(in->layerMasks[a.layer] & layerBit(b.layer))) return false;
    return in->ignored.empty() || !in->ignored.count(pairKey(a.id, b.id));
}

inline bool PhysicsWorld::Internals::proxiesMeet(const Proxy& a, const Proxy& b) const {
    BodyState* ba = a.body;
    BodyState* bb = b.body;
    if (!ba && !bb) return false;     // two static things
    if (ba && ba == bb) return false; // a body and its own triggers
    const bool ta = a.kind == ProxyKind::Collider && a.collider && a.collider->trigger;
    const bool tb = b.kind == ProxyKind::Collider && b.collider && b.collider->trigger;
    if (!ta && !tb) {
        bool da = a.kind == ProxyKind::Body && !ba->kinematic;
        bool db = b.kind == ProxyKind::Body && !bb->kinematic;
        if (!da && !db) return false; // kinematic and static things push nothing
    }
    if (a.kind == ProxyKind::Body && b.kind == ProxyKind::Body &&
        (!ba->body->checkCollideWith(bb->body.get()) || !bb->body->checkCollideWith(ba->body.get())))
        return false; // joined without enableCollision
    // Compound bodies stand for several colliders: their children are sorted out one
    // shape pair at a time.
    return !a.collider || !b.collider || collidersMeet(*a.collider, *b.collider);
}

} // namespace sb
