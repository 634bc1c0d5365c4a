// Building Bullet state from the components: shapes, own objects of static
// colliders and triggers, body shapes and mass, joints, and who meets whom.
#include "engine/physics/PhysicsInternal.h"

#include "engine/physics/BoxShape.h"
#include "engine/physics/CapsuleShape.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/SphereShape.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

namespace sb {

namespace {

// Smallest half extent or radius given to Bullet: a box with size 0 along y still gets a half
// height of 0.0001.
constexpr float kMinExtent = 1e-4f;

Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Compound children are filtered here, one shape pair at a time; shapes that are
// not ours (another world in the same program) always meet.
bool childShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ColliderState* a = colliderOfShape(s0);
    const ColliderState* b = colliderOfShape(s1);
    if (!a || !b) return true;
    return PhysicsWorld::Internals::collidersMeet(*a, *b);
}

// Bullet keeps these two callbacks as globals, shared by every world in the program, so they are
// set once during static initialisation. The variable exists to run the lambda.
const bool kChildFilterInstalled = [] {
    gCompoundChildShapePairCallback = childShapesMeet;
    gCompoundCompoundChildShapePairCallback = childShapesMeet;
    return true;
}();

} // namespace

bool finiteParams(const Collider3D::ShapeParams& p) {
    return std::all_of(p.begin(), p.end(), [](float v) { return isFinite(v); });
}

// Logs once per bad spell: the flag holds back repeats until buildShape makes a shape again and
// clears it.
void reportBadShape(ColliderState& c) {
    if (c.nanReported) return;
    c.nanReported = true;
    Log::error("physics: \"" + c.owner->object().path() + "\": a " + std::string(c.owner->typeName()) +
               " with non-finite size, place or scale is refused; it takes part in nothing until fixed");
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* a = proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* b = proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // An object without a proxy falls back on Bullet's group and mask test, which must pass in
    // both directions.
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    return in->proxiesMeet(*a, *b);
}

// Bodies are re-paired in place by refilterBodies, while the own objects of static colliders and
// triggers are taken out and added again by place. Each path needs its own flag raised,
// refilterWanted or structureDirty, or it returns at once.
void PhysicsWorld::Internals::markAllRefilter() {
    for (auto& b : bodies) b->needsRefilter = true;
    refilterWanted = true;
    for (auto& c : colliders) c->needsPlace = true;
    structureDirty = true;
}

// --- poses ----------------------------------------------------------------------------

btTransform PhysicsWorld::Internals::ownPose(const ColliderState& c) const {
    const SceneTransform& t = c.owner->transform();
    // The centre goes through the full transform, scale included, but the pose carries rotation
    // alone, because buildShape has already worked the scale into the shape.
    Vec3 p = t.transformPoint(c.owner->localCenter());
    return toBt(p, t.rotation());
}

btTransform PhysicsWorld::Internals::memberPose(const BodyState& b, const ColliderState& c) const {
    const SceneTransform& bt = b.owner->transform();
    Vec3 bp;
    Quat bq;
    worldPose(bt, bp, bq);
    btTransform body = toBt(bp, bq);
    // The collider's pose as seen from the body: with an unrotated body at (5, 0, 0) and a
    // collider at (7, 1, 0), the result is at (2, 1, 0). The body's scale plays no part in the
    // frame.
    return body.inverse() * ownPose(c);
}

// --- shapes ---------------------------------------------------------------------------

void PhysicsWorld::Internals::buildShape(ColliderState& c) {
    c.needsShape = false;
    // A static triangle mesh given a new mesh (a ground cut again) keeps its object in
    // the world: taken out and put back, every body resting on it would lose its
    // contact points and stand on the one or two that a single step finds again, and
    // rock and topple far from where the mesh changed. The old shape and the arrays
    // it reads stay alive until the new one has taken its place.
    const bool swapInPlace = c.object && c.objectInWorld && !c.body && !c.trigger && c.shape &&
                             c.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
    std::unique_ptr<btCollisionShape> oldShape = std::move(c.shape);
    std::unique_ptr<btTriangleIndexVertexArray> oldArrays = std::move(c.meshArrays);
    std::vector<btScalar> oldVertices = std::move(c.meshVertices);
    std::vector<int> oldIndices = std::move(c.meshIndices);
    // Remembered because an in-place swap needs no new placing of its own, yet must not lose a
    // request made earlier, such as for a moved object.
    const bool placeAsked = c.needsPlace;
    c.needsPlace = true;
    // The body's shape refers to this one directly or as a compound child, so the body has to be
    // put together again around the new one.
    if (c.body && !c.trigger) c.body->needsRebuild = true;
    // Taken out while the old shape is still alive: removeOwnObject reads its bounds to wake the
    // neighbours, and the shape is freed when this function returns.
    if (!swapInPlace) removeOwnObject(c);
    c.meshVertices.clear();
    c.meshIndices.clear();

    Collider3D& col = *c.owner;
    c.params = col.shapeParams();
    c.friction = col.friction;
    c.bounciness = col.bounciness;
    Vec3 s = absVec(col.transform().worldScale());
    c.worldScale = col.transform().worldScale();
    if (!finiteParams(c.params) || !c.worldScale.isFinite()) {
        reportBadShape(c);
        return; // no shape: it takes part in nothing until its values are good again
    }
    float maxScale = std::max({s.x, s.y, s.z});

    switch (col.kind()) {
    case Collider3D::Kind::Box: {
        const auto& box = static_cast<const BoxShape&>(col);
        Vec3 h = Vec3::scale(absVec(box.size), s) * 0.5f;
        // Negative sizes and scales were made positive above, so this floor only lifts extents
        // that are zero or nearly so.
        h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
        auto shape = std::make_unique<btBoxShape>(toBt(h));
        // The margin shrinks with thin boxes so that it never takes up more than a quarter of the
        // thinnest half extent: a box 0.1 thick has h = 0.05 and gets 0.0125, and from h = 0.16 up
        // it stays at 0.04.
        shape->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
        c.shape = std::move(shape);
        break;
    }
    case Collider3D::Kind::Sphere: {
        const auto& sphere = static_cast<const SphereShape&>(col);
        // A sphere cannot be stretched, so the largest scale wins: radius 0.5 under scale (1, 2,
        // 1) becomes 1.
        c.shape = std::make_unique<btSphereShape>(std::max(std::fabs(sphere.radius) * maxScale, kMinExtent));
        break;
    }
    case Collider3D::Kind::Capsule: {
        const auto& cap = static_cast<const CapsuleShape&>(col);
        int axis = int(cap.direction);
        float along = s[axis];
        // The other two axes, wrapping round: for axis 1 these are 2 and 0. The larger is used
        // because the cross-section must stay round.
        float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float r = std::max(std::fabs(cap.radius) * across, kMinExtent);
        // The height counts both caps, while Bullet wants the length between the cap centres.
        // Along y with radius 0.5, height 2 and scale (1, 3, 2), r is 1 and the cylinder 6 - 2 =
        // 4. A height below 2r leaves a plain sphere.
        float cylinder = std::max(0.0f, std::fabs(cap.height) * along - 2 * r);
        if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        break;
    }
    case Collider3D::Kind::Mesh: {
        const auto& meshShape = static_cast<const MeshShape&>(col);
        const MeshData& mesh = meshShape.mesh();
        // Leaving without a shape is a valid outcome here: place then drops the own object, and
        // rebuildBody passes the collider over.
        if (mesh.positions.empty() || !mesh.valid()) break;
        // Bullet's triangle mesh shape is meant for objects that do not move, so anything tied to
        // a body, triggers included, gets the hull.
        bool hull = meshShape.convex || c.body;
        if (!meshShape.convex && c.body && !c.hullWarned) {
            c.hullWarned = true;
            Log::warning("physics: \"" + col.object().path() +
                         "\": a non-convex MeshShape on a body collides as its convex hull");
        }
        if (hull) {
            auto shape = std::make_unique<btConvexHullShape>();
            // The signed scale is used here, unlike for the other kinds, so a mirrored object gets
            // a mirrored hull. Passing false puts off the bounds, which are then worked out once
            // after the last point.
            for (Vec3 p : mesh.positions) shape->addPoint(toBt(Vec3::scale(p, c.worldScale)), false);
            shape->recalcLocalAabb();
            // Reduces the points to the hull's corners; skipped when setHull has promised that
            // they are corners already.
            if (!meshShape.hullCorners()) shape->optimizeConvexHull();
            shape->setMargin(0.01f);
            c.shape = std::move(shape);
        } else {
            std::vector<uint32_t> idx = mesh.allIndices();
            if (idx.empty()) break;
            // Bullet's index array keeps pointers into these two vectors instead of copying them.
            // They live in the collider state for that reason and must not be resized or changed
            // while the shape exists.
            c.meshVertices.reserve(mesh.positions.size() * 3);
            for (Vec3 p : mesh.positions) {
                Vec3 q = Vec3::scale(p, c.worldScale);
                c.meshVertices.insert(c.meshVertices.end(), {q.x, q.y, q.z});
            }
            c.meshIndices.assign(idx.begin(), idx.end());
            c.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
                int(c.meshIndices.size() / 3), c.meshIndices.data(), int(3 * sizeof(int)), int(mesh.positions.size()),
                c.meshVertices.data(), int(3 * sizeof(btScalar)));
            c.shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArrays.get(), true);
        }
        break;
    }
    }
    if (c.shape) {
        // Leads from a Bullet shape back to its collider, which the child filter needs to judge a
        // pair of compound children.
        c.shape->setUserPointer(&c);
        c.nanReported = false;
    }
    if (!swapInPlace) return;
    if (c.shape && c.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        swapStaticMesh(c);
        // The object is already in the world with its new shape, so only an earlier request to
        // place it still stands.
        c.needsPlace = placeAsked;
    } else {
        removeOwnObject(c); // no longer a triangle mesh: taken out and placed anew
    }
}

namespace {

// Whether `p` (in the mesh's own space) lies on one of its triangles, within `reach`.
bool onTriangleMesh(const btBvhTriangleMeshShape& mesh, const btVector3& p, btScalar reach) {
    struct Near : btTriangleCallback {
        btVector3 p;
        btScalar reach = 0;
        bool found = false;
        void processTriangle(btVector3* t, int, int) override {
            // The walk over the triangles cannot be ended from here, so once one has matched, the
            // rest are passed over quickly.
            if (found) return;
            const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
            const btScalar area = n.length();
            // A triangle with hardly any area has no usable normal, and dividing by its length
            // would spoil the tests below.
            if (area <= btScalar(1e-12)) return;
            const btVector3 unit = n / area;
            const btScalar height = (p - t[0]).dot(unit);
            if (btFabs(height) > reach) return;
            // Inside the triangle once dropped onto its plane, edges widened by `reach`.
            const btVector3 q = p - unit * height;
            for (int i = 0; i < 3; ++i) {
                const btVector3 edge = t[(i + 1) % 3] - t[i];
                const btScalar len = edge.length();
                if (len <= btScalar(1e-9)) continue;
                // The cross product over the edge length is the signed distance of q from the
                // edge, positive towards the inside. With a reach of 0.1, a point 0.05 outside the
                // edge still counts and one 0.2 outside does not.
                if (edge.cross(q - t[i]).dot(unit) / len < -reach) return;
            }
            found = true;
        }
    } near;
    near.p = p;
    near.reach = reach;
    const btVector3 r(reach, reach, reach);
    // The box around the point limits the walk to triangles close enough to matter, so a large
    // mesh is not tested whole.
    mesh.processAllTriangles(&near, p - r, p + r);
    return near.found;
}

} // namespace

// Expects the object to be in the world and c.shape to be the new triangle mesh; buildShape checks
// both before calling.
void PhysicsWorld::Internals::swapStaticMesh(ColliderState& c) {
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setFriction(c.friction);
    o.setRestitution(c.bounciness);
    // The broadphase still holds the old mesh's box; without this, bodies over newly added ground
    // would not be paired with it.
    dynamics.updateSingleAabb(&o);
    // Contact points the new mesh no longer has under them (where the ground was
    // cut away) go, and their bodies wake to fall; the others stay, and so does
    // the rest of the world, asleep or not.
    const auto& mesh = static_cast<const btBvhTriangleMeshShape&>(*c.shape);
    // Allows for the shape's margin and a little slack, so that contacts on unchanged ground are
    // not dropped for lying slightly off the triangles.
    const btScalar reach = btScalar(0.05) + mesh.getMargin();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // The mesh can be either side of a manifold, and this decides which local point is in its
        // own space.
        const bool first = m->getBody0() == &o;
        if (!first && m->getBody1() != &o) continue;
        bool dropped = false;
        // Counted downwards because removeContactPoint fills the gap with the last point: going
        // upwards, the point moved in would be skipped.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (onTriangleMesh(mesh, first ? pt.m_localPointA : pt.m_localPointB, reach)) continue;
            m->removeContactPoint(j);
            dropped = true;
        }
        if (!dropped) continue;
        auto* other = const_cast<btCollisionObject*>(first ? m->getBody1() : m->getBody0());
        // Bodies marked out of bounds are held with their simulation disabled and must not be
        // woken.
        if (const Proxy* px = proxyOf(other); px && px->kind == ProxyKind::Body && !px->body->outOfBounds)
            other->activate();
    }
}

// --- own objects: static colliders and triggers ------------------------------------------

void PhysicsWorld::Internals::removeOwnObject(ColliderState& c) {
    // Can be called again at no cost, since objectInWorld guards it. The object itself is kept so
    // that place can use it again.
    if (c.object && c.objectInWorld) {
        // Bodies resting on a static collider that goes away must notice.
        if (!c.body) wakeAround(*c.object);
        dynamics.removeCollisionObject(c.object.get());
    }
    c.objectInWorld = false;
}

// Goes by bounding boxes alone, so it may also wake a body that is near the object without
// touching it. The object needs a live shape at this point.
void PhysicsWorld::Internals::wakeAround(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
            if (const Proxy* px = proxyOf(obj); px && px->kind == ProxyKind::Body && !px->body->outOfBounds)
                obj->activate();
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    broadphase.aabbTest(lo, hi, waker);
}

void PhysicsWorld::Internals::place(ColliderState& c) {
    c.needsPlace = false;
    // Taking the object out first wakes the bodies at its old place; the call at the end wakes
    // those at the new one. A moved platform thus disturbs both.
    removeOwnObject(c);
    c.layer = c.owner->object().layer;
    // Static colliders and triggers have an object of their own. A solid collider on a body acts
    // through the body's shape, and a second object would make it collide twice.
    bool own = c.shape && (!c.body || c.trigger);
    if (!own) {
        c.object.reset();
        return;
    }
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    c.proxy = {ProxyKind::Collider, c.body, &c};
    o.setUserPointer(&c.proxy);
    int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (c.body) {
        c.local = memberPose(*c.body, c);
        Vec3 bp;
        Quat bq;
        worldPose(c.body->owner->transform(), bp, bq);
        o.setWorldTransform(toBt(bp, bq) * c.local);
        // A body's trigger is moved from outside along with the body, hence kinematic, and it is
        // kept from falling asleep so that its overlaps go on being looked at.
        o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btTransform pose = ownPose(c);
        // A static collider with a non-finite pose stays out of the world, as objectInWorld was
        // cleared by the removal above.
        if (!finite(pose)) {
            reportBadShape(c);
            return;
        }
        o.setWorldTransform(pose);
        o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setFriction(c.friction);
    o.setRestitution(c.bounciness);
    // Group and mask let everything through, leaving the choice to PairFilter, which compares the
    // proxies.
    dynamics.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
    if (!c.body) wakeAround(o);
}

// --- bodies ---------------------------------------------------------------------------

void PhysicsWorld::Internals::detachBody(BodyState& b) {
    if (b.inWorld) dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
    // The body lets go of its shape before any of the collider shapes can be freed or replaced.
    // The caller must see to it that needsRebuild is set or rebuildBody follows, as the body is
    // now out of the world.
    b.body->setCollisionShape(&emptyShape);
    b.compound.reset();
    b.children.clear();
    b.proxy.collider = nullptr;
    for (ColliderState* s : b.solids) s->childIndex = -1;
}

void PhysicsWorld::Internals::applyFactors(BodyState& b) {
    // A frozen axis gets factor 0: with FreezePositionY set, the linear factor is (1, 0, 1).
    auto free = [&b](int bit) { return (b.constraints & bit) ? 0.0f : 1.0f; };
    btVector3 lin(free(FreezePositionX), free(FreezePositionY), free(FreezePositionZ));
    btVector3 ang(free(FreezeRotationX), free(FreezeRotationY), free(FreezeRotationZ));
    btRigidBody& r = *b.body;
    r.setLinearFactor(lin);
    r.setAngularFactor(ang);
    // The factors act on later forces and impulses, so speed the body already has along a frozen
    // axis is removed here: (3, -2, 0) becomes (3, 0, 0).
    r.setLinearVelocity(r.getLinearVelocity() * lin);
    r.setAngularVelocity(r.getAngularVelocity() * ang);
}

void PhysicsWorld::Internals::applyDamping(BodyState& b) {
    // Speed divided by (1 + drag × dt) per step; Bullet scales by (1 - damping)^dt.
    float dt = stepLength > 0 ? stepLength : 0.02f;
    auto toBullet = [dt](float drag) {
        // With drag 1 and dt 0.02 one step should leave 1 / 1.02 = 0.980 of the speed. Over 50
        // steps that is 0.372, so the damping is 0.628, and Bullet's 0.372^0.02 gives 0.980 again.
        return btScalar(std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f));
    };
    b.body->setDamping(toBullet(b.drag), toBullet(b.angularDrag));
    // The damping holds for this step length alone, so the length is kept beside it.
    b.dampingStep = dt;
}

void PhysicsWorld::Internals::applyGravityFlag(BodyState& b) {
    btRigidBody& r = *b.body;
    if (b.gravity) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(toBt(gravity));
    } else {
        // Without the flag Bullet would give the body the world's gravity again when it is added
        // to the world.
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Internals::applyMass(BodyState& b) {
    btRigidBody& r = *b.body;
    if (b.kinematic) {
        r.setMassProps(0, btVector3(0, 0, 0));
        // Setting mass 0 makes Bullet mark the body as static; that mark has to go, since a
        // kinematic body may move.
        r.setCollisionFlags((r.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = r.getCollisionShape();
        bool empty = shape == &emptyShape || (b.compound && b.compound->getNumChildShapes() == 0);
        if (!empty) shape->calculateLocalInertia(b.mass, inertia);
        if (empty || inertia.x() <= 0 || inertia.y() <= 0 || inertia.z() <= 0) {
            // From 2/5 × mass × radius² with radius 0.5: a mass of 10 gives 1 about each axis.
            float i = 0.1f * b.mass; // a solid ball of diameter 1
            inertia.setValue(i, i, i);
        }
        r.setCollisionFlags(r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r.setMassProps(b.mass, inertia);
    }
    r.updateInertiaTensor();
    // Comes after the mass is set, because Bullet stores gravity as a force, the acceleration
    // times the current mass.
    applyGravityFlag(b);
}

void PhysicsWorld::Internals::rebuildBody(BodyState& b) {
    detachBody(b);
    b.needsRebuild = false;
    b.needsRefilter = false;
    RigidBody3D& rb = *b.owner;
    // Ordering by id makes the result independent of the order in which colliders were attached:
    // it fixes the child indices and which solid gives the body its friction and bounciness.
    std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->id < y->id; });
    std::sort(b.triggers.begin(), b.triggers.end(), [](auto* x, auto* y) { return x->id < y->id; });

    ColliderState* direct = nullptr;
    // A single solid on the body's own object, centred on its origin, has the same pose as the
    // body, so its shape can be used without a compound. An offset centre, a child object or a
    // second solid needs the compound.
    if (b.solids.size() == 1 && b.solids[0]->shape && &b.solids[0]->owner->object() == &rb.object() &&
        b.solids[0]->owner->localCenter() == Vec3{})
        direct = b.solids[0];
    btCollisionShape* shape = &emptyShape;
    if (direct) {
        shape = direct->shape.get();
        direct->childIndex = 0;
        direct->local = btTransform::getIdentity();
        b.children.push_back(direct);
        b.proxy.collider = direct;
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        for (ColliderState* s : b.solids) {
            if (!s->shape) continue;
            s->local = memberPose(b, *s);
            if (!finite(s->local)) {
                reportBadShape(*s);
                continue;
            }
            // Read before the child is added, so it is the index the child is about to get.
            // Skipped colliders take no index, which keeps children and the compound in step:
            // children[childIndex] is the collider itself.
            s->childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(s->local, s->shape.get());
            b.children.push_back(s);
        }
        shape = b.compound.get();
    }
    btRigidBody& r = *b.body;
    r.setCollisionShape(shape);
    if (!b.solids.empty()) {
        r.setFriction(b.solids.front()->friction);
        r.setRestitution(b.solids.front()->bounciness);
    }
    // Needs the new shape in place, as the inertia is worked out from it.
    applyMass(b);
    applyFactors(b);
    applyDamping(b);

    Vec3 p;
    Quat q;
    worldPose(rb.transform(), p, q);
    // With a non-finite pose the body keeps the last transform Bullet had for it, and lastGood is
    // left alone.
    if (p.isFinite() && finite(q)) {
        btTransform t = toBt(p, q);
        r.setWorldTransform(t);
        // Set along with the world transform so that no motion is interpolated from the old place
        // to the new one.
        r.setInterpolationWorldTransform(t);
        b.syncedPosition = p;
        b.syncedRotation = q;
        b.lastGood = t;
    }
    b.syncedScale = rb.transform().worldScale();
    b.proxy.kind = ProxyKind::Body;
    b.proxy.body = &b;
    r.setUserPointer(&b.proxy);
    dynamics.addRigidBody(&r, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // Forced, because Bullet's ordinary setter refuses to leave the two DISABLE states, and a body
    // that stops being kinematic or comes back in bounds has to.
    if (b.kinematic) r.forceActivationState(DISABLE_DEACTIVATION);
    else if (b.outOfBounds) r.forceActivationState(DISABLE_SIMULATION);
    else r.forceActivationState(ACTIVE_TAG);
    r.setDeactivationTime(0);
    // A trigger's place is kept relative to the body's pose, so it is worked out again; flush
    // places colliders after it has rebuilt the bodies.
    for (ColliderState* t : b.triggers) t->needsPlace = true;
    writeOrderDirty = true;
}

void PhysicsWorld::Internals::refilterBodies() {
    if (!refilterWanted) return;
    refilterWanted = false;
    std::vector<BodyState*> marked;
    for (auto& b : bodies) {
        if (!b->needsRefilter) continue;
        b->needsRefilter = false;
        // A body outside the world has no pairs to correct; it gets fresh ones when it is added.
        if (!b->inWorld || !b->body->getBroadphaseHandle()) continue;
        // The mark lets the callbacks below recognise these bodies from their proxies; it is
        // cleared before returning.
        b->refiltering = true;
        marked.push_back(b.get());
    }
    if (marked.empty()) return;
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    auto marks = [](const btBroadphaseProxy* p) {
        const Proxy* x = proxyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        return x && x->body && x->body->refiltering;
    };
    // Dropped whether or not they still meet: a compound's child pairs are filtered
    // when its pair's collision algorithm is made, so that must be made anew.
    struct Drop : btOverlapCallback {
        decltype(marks)& marked;
        explicit Drop(decltype(marks)& m) : marked(m) {}
        bool processOverlap(btBroadphasePair& pair) override {
            return marked(pair.m_pProxy0) || marked(pair.m_pProxy1);
        }
    } drop(marks);
    cache->processAllOverlappingPairs(&drop, &dispatcher);
    // Found again among the proxies overlapping now; the cache asks the filter
    // and keeps one pair for two marked bodies that overlap.
    struct Add : btBroadphaseAabbCallback {
        btOverlappingPairCache* cache = nullptr;
        btBroadphaseProxy* self = nullptr;
        bool process(const btBroadphaseProxy* other) override {
            if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
            return true;
        }
    } add;
    add.cache = cache;
    for (BodyState* b : marked) {
        add.self = b->body->getBroadphaseHandle();
        // Uses the boxes the broadphase holds now, so the pairs found match the poses it was last
        // given.
        broadphase.aabbTest(add.self->m_aabbMin, add.self->m_aabbMax, add);
    }
    for (BodyState* b : marked) b->refiltering = false;
}

// --- membership ---------------------------------------------------------------------

void PhysicsWorld::Internals::resolve(ColliderState& c) {
    c.needsResolve = false;
    BodyState* found = nullptr;
    const SceneTransform* stop = nullptr;
    // Starts at the collider's own object and goes up, so the nearest body wins. One without a
    // state or in another world is passed over and the search goes on above it.
    for (const SceneTransform* t = &c.owner->transform(); t && !found; t = t->parent()) {
        for (const auto& beh : t->object().behaviours()) {
            auto* rb = dynamic_cast<RigidBody3D*>(beh.get());
            if (rb && rb->state() && rb->world() == &world) {
                found = rb->state();
                stop = t;
                break;
            }
        }
    }
    c.chain.clear();
    // Records each transform below the body with its parent and local pose, to compare against
    // later. For a wheel under an arm under a car with the body, that is the wheel and the arm; a
    // static collider records everything up to the root.
    for (const SceneTransform* t = &c.owner->transform(); t && t != stop; t = t->parent())
        c.chain.push_back({t, t->parent(), t->localPosition(), t->localRotation(), t->localScale()});

    bool wasTrigger = c.trigger;
    c.trigger = c.owner->isTrigger;
    if (found == c.body && wasTrigger == c.trigger) return;
    if (c.body) {
        // Removed from both lists, so it does not matter which one held it before isTrigger
        // changed.
        std::erase(c.body->solids, &c);
        std::erase(c.body->triggers, &c);
        if (!wasTrigger) {
            // Detached at once because the old body's shape still refers to this collider; a
            // trigger leaves the body's shape untouched.
            detachBody(*c.body);
            c.body->needsRebuild = true;
        }
    }
    // A mesh gaining or losing a body may have to change between triangles and hull. Moving from
    // one body to another keeps the hull it has.
    bool meshHullChanges = c.owner->kind() == Collider3D::Kind::Mesh && (c.body == nullptr) != (found == nullptr);
    c.body = found;
    if (found) {
        (c.trigger ? found->triggers : found->solids).push_back(&c);
        if (!c.trigger) {
            detachBody(*found);
            found->needsRebuild = true;
        }
    }
    if (meshHullChanges) c.needsShape = true;
    c.needsPlace = true;
}

// --- the pass before each step and query ------------------------------------------------

// Bodies, shapes and own objects; joints and refiltering follow once the poses are pushed.
void PhysicsWorld::Internals::flushBody(BodyState& b) {
    if (!structureDirty) return;
    for (const std::vector<ColliderState*>* list : {&b.solids, &b.triggers})
        for (ColliderState* c : *list)
            if (c->needsResolve || c->needsShape) {
                flush();
                return;
            }
    // The rest of the world stays marked for the next whole flush.
    if (b.needsRebuild) {
        detachBody(b);
        rebuildBody(b);
    }
    for (ColliderState* c : b.triggers)
        if (c->needsPlace) place(*c);
}

// The order matters. Resolving comes first, as it can ask for new shapes and rebuilds; bodies are
// detached before the shapes they point to are replaced; they are rebuilt once the new shapes
// exist; placing comes last, because rebuilding a body asks for its triggers to be placed.
void PhysicsWorld::Internals::flush() {
    if (!structureDirty) return;
    structureDirty = false;
    for (auto& c : colliders)
        if (c->needsResolve) resolve(*c);
    // buildShape would mark these bodies too, but only after the detaching pass below, when they
    // would still hold the shape being freed.
    for (auto& c : colliders)
        if (c->needsShape && c->body && !c->trigger) c->body->needsRebuild = true;
    for (auto& b : bodies)
        if (b->needsRebuild) detachBody(*b);
    for (auto& c : colliders)
        if (c->needsShape) buildShape(*c);
    for (auto& b : bodies)
        if (b->needsRebuild) rebuildBody(*b);
    for (auto& c : colliders)
        if (c->needsPlace) place(*c);
}

} // namespace sb
