/*
 * Registers bodies, colliders, joints and clothes with a Bullet world and drives one physics step.
 * Registering a body, collider or joint makes a state record owned here, binds it to its component
 * and leaves the remaining work as flags, which prepare() acts on at the start of the next step.
 * Removal runs the other way: Bullet lets go first, then the component is unbound, then the record
 * is freed, because records and Bullet objects point at each other with raw pointers.
 * physicsStep() fixes the order of a step: push changes in, simulate, write back, step clothes,
 * deliver contacts.
 */
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cstdio>

namespace sb {

std::string vecText(Vec3 v) {
    char buf[96];
    // With %g a component takes at most 12 characters, as in -1.17549e-38, so three of them with
    // the punctuation stay far below 96; nan and inf fit too, which matters because the refusal
    // messages print such vectors.
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return buf;
}

// Returns null for an object outside a scene, for a scene without an engine and for templates, so
// callers have to check the result.
PhysicsWorld* findPhysicsWorld(const Behaviour& b) {
    const SceneObject& o = b.object();
    Scene* s = o.scene();
    if (!s || !s->hasEngine() || o.isTemplate()) return nullptr;
    return s->engine().system<PhysicsWorld>();
}

// --- the Bullet world -------------------------------------------------------------------

PhysicsWorld::Internals::Internals(PhysicsWorld& w) : world(w) {
    // Set before the callback is installed, so that the filter can reach the layer masks and
    // ignored pairs from the first pair it is asked about.
    filter.in = this;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Bullet then refreshes bounds only for active objects during a step. A static collider that
    // moves therefore needs its own updateSingleAabb, which checkCollider does.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setGravity(toBt(gravity));
    std::fill(std::begin(layerMasks), std::end(layerMasks), kAllLayers);
}

// Constraints go before the bodies they refer to, and collision objects before the records their
// user pointers lead to. Each owner is unbound on the way, since components outliving this world
// would otherwise keep pointers to freed state.
PhysicsWorld::Internals::~Internals() {
    for (auto& j : joints) {
        if (j->constraint) dynamics.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->owner->bindPhysics(nullptr, nullptr);
    }
    for (auto& c : colliders) {
        removeOwnObject(*c);
        c->owner->bindPhysics(nullptr, nullptr);
    }
    for (auto& b : bodies) {
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->owner->bindPhysics(nullptr, nullptr);
    }
    for (ClothSim* c : cloths) c->bindPhysics(nullptr);
    joints.clear();
    colliders.clear();
    bodies.clear();
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), in_(std::make_unique<Internals>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Leaves the engine's list first, so that no engine call can arrive once the internals are
    // gone.
    engine_.removeSystem(this);
    in_.reset();
}

// --- registration -------------------------------------------------------------------------

void PhysicsWorld::addBody(RigidBody3D& rb) {
    if (rb.state()) return;
    Internals& in = *in_;
    auto s = std::make_unique<BodyState>();
    BodyState& b = *s;
    b.owner = &rb;
    b.transform = &rb.transform();
    b.id = in.nextId++;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well; infinity is caught by isFinite.
    if (!(rb.mass > 0) || !isFinite(rb.mass)) {
        rb.fieldError("mass", "must be a positive number; using 1");
        rb.mass = 1;
    }
    if (!(rb.drag >= 0) || !isFinite(rb.drag)) {
        rb.fieldError("drag", "must be zero or more; using 0");
        rb.drag = 0;
    }
    if (!(rb.angularDrag >= 0) || !isFinite(rb.angularDrag)) {
        rb.fieldError("angularDrag", "must be zero or more; using 0");
        rb.angularDrag = 0;
    }
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.constraints = rb.constraints();
    // Starts off whatever the component says: checkBodySettings sees the difference and then sets
    // Bullet's thresholds. Copying the field here would hide that difference and leave them unset.
    b.ccd = false;
    // The shared empty shape stands in until the body's colliders have been resolved; the body is
    // not yet added to the Bullet world here.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, &in.emptyShape, btVector3(0.1f, 0.1f, 0.1f));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setSleepingThresholds(0.1f, 0.1f);
    b.proxy = {ProxyKind::Body, &b, nullptr};
    b.body->setUserPointer(&b.proxy);
    Vec3 p;
    Quat q;
    worldPose(rb.transform(), p, q);
    if (p.isFinite() && finite(q)) {
        b.body->setWorldTransform(toBt(p, q));
        b.body->setInterpolationWorldTransform(toBt(p, q));
        b.syncedPosition = p;
        b.syncedRotation = q;
    }
    b.syncedScale = rb.transform().worldScale();
    rb.bindPhysics(this, &b);
    in.bodies.push_back(std::move(s));
    in.structureDirty = in.writeOrderDirty = true;

    // Colliders below now belong to this body (or stop belonging to a farther one).
    std::vector<Collider3D*> below;
    rb.object().getComponentsInChildren<Collider3D>(below);
    for (Collider3D* c : below)
        if (c->state() && c->world() == this) c->state()->needsResolve = true;
    // A joint still without a constraint may have been waiting for this very body, so it gets
    // another try at the next prepare().
    for (auto& j : in.joints)
        if (!j->constraint) j->needsBuild = true;
}

void PhysicsWorld::removeBody(RigidBody3D& rb) {
    BodyState* b = rb.state();
    if (!b) return;
    Internals& in = *in_;
    // Constraints hold references to the Bullet body, so they are dropped before it is destroyed.
    // The joints themselves stay registered and are marked for rebuilding.
    for (auto& j : in.joints)
        if (j->a == b || j->b == b) {
            in.dropJoint(*j);
            j->needsBuild = true;
        }
    in.detachBody(*b);
    // Solid colliders are part of the body's shape, while triggers have collision objects of their
    // own that name the body in their proxy. Hence only triggers need an object removed and a
    // proxy cleared; both kinds must then look for a body again.
    for (ColliderState* c : b->solids) {
        c->body = nullptr;
        c->needsResolve = c->needsShape = c->needsPlace = true;
    }
    for (ColliderState* c : b->triggers) {
        in.removeOwnObject(*c);
        c->body = nullptr;
        c->proxy.body = nullptr;
        c->needsResolve = c->needsShape = c->needsPlace = true;
    }
    rb.bindPhysics(nullptr, nullptr);
    // writeOrder holds raw pointers into bodies, so the entry goes before the next line frees the
    // record; b must not be used after that.
    std::erase(in.writeOrder, b);
    std::erase_if(in.bodies, [b](const auto& p) { return p.get() == b; });
    in.structureDirty = true;
}

void PhysicsWorld::addCollider(Collider3D& c) {
    if (c.state()) return;
    Internals& in = *in_;
    auto s = std::make_unique<ColliderState>();
    s->owner = &c;
    s->sceneObject = &c.object();
    s->transform = &c.transform();
    s->id = in.nextId++;
    s->world = &in;
    s->trigger = c.isTrigger;
    // Out-of-range layers are pulled to the nearest valid one: 40 becomes 31 and -3 becomes 0.
    // checkCollider clamps the same way, so a bad value does not look like a change at each check.
    s->layer = std::clamp(c.object().layer, 0, kLayerCount - 1);
    // Must come before the move below, which leaves s null.
    c.bindPhysics(this, s.get());
    in.colliders.push_back(std::move(s));
    in.structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider3D& c) {
    ColliderState* s = c.state();
    if (!s) return;
    Internals& in = *in_;
    in.forgetCollider(*s);
    // Drops each ignored pair this collider is part of, which keeps ignoredPairCount to live
    // colliders. Its id may linger in the other collider's list; erasing that key again later does
    // nothing.
    for (uint32_t other : s->ignoring) in.ignored.erase(pairKey(s->id, other));
    in.removeOwnObject(*s);
    if (BodyState* b = s->body) {
        std::erase(b->triggers, s);
        // A trigger is not part of the body's shape, so losing one needs no rebuild.
        if (std::find(b->solids.begin(), b->solids.end(), s) != b->solids.end()) {
            std::erase(b->solids, s);
            in.detachBody(*b); // its shape must not keep pointing at this collider's
            b->needsRebuild = true;
        }
    }
    c.bindPhysics(nullptr, nullptr);
    std::erase_if(in.colliders, [s](const auto& p) { return p.get() == s; });
    in.structureDirty = true;
}

void PhysicsWorld::addJoint(Joint3D& j) {
    if (j.state()) return;
    auto s = std::make_unique<JointState>();
    s->owner = &j;
    s->id = in_->nextId++;
    j.bindPhysics(this, s.get());
    // No dirty flag is needed: prepare() looks at every joint each time.
    in_->joints.push_back(std::move(s));
}

void PhysicsWorld::removeJoint(Joint3D& j) {
    JointState* s = j.state();
    if (!s) return;
    in_->dropJoint(*s);
    j.bindPhysics(nullptr, nullptr);
    std::erase_if(in_->joints, [s](const auto& p) { return p.get() == s; });
}

void PhysicsWorld::addCloth(ClothSim& c) {
    // The list does not own the clothes. The duplicate check matters because sceneActivated adds
    // them without asking whether they are already here, and a second entry would step a cloth
    // twice.
    if (std::find(in_->cloths.begin(), in_->cloths.end(), &c) == in_->cloths.end()) in_->cloths.push_back(&c);
    c.bindPhysics(this);
}

void PhysicsWorld::removeCloth(ClothSim& c) {
    std::erase(in_->cloths, &c);
    c.bindPhysics(nullptr);
}

int PhysicsWorld::bodyCount() const { return int(in_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return int(in_->colliders.size()); }
int PhysicsWorld::ignoredPairCount() const { return int(in_->ignored.size()); }
int PhysicsWorld::jointCount() const { return int(in_->joints.size()); }
int PhysicsWorld::touchingPairCount() const { return int(in_->touching.size()); }

// --- who meets whom -------------------------------------------------------------------------

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::error("physics: setLayerCollision(" + std::to_string(a) + ", " + std::to_string(b) +
                   "): layers are 0..31");
        return;
    }
    // The masks are kept symmetric, so testing one side is enough. Switching off layers 3 and 5
    // clears bit 5 in m[3] and bit 3 in m[5]; with a equal to b both lines change the same bit,
    // which is harmless.
    uint32_t* m = in_->layerMasks;
    bool now = (m[a] & layerBit(b)) != 0;
    if (now == collide) return;
    m[a] = collide ? m[a] | layerBit(b) : m[a] & ~layerBit(b);
    m[b] = collide ? m[b] | layerBit(a) : m[b] & ~layerBit(a);
    in_->markAllRefilter();
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (in_->layerMasks[a] & layerBit(b)) != 0;
}

void PhysicsWorld::ignoreCollision(Collider3D& a, Collider3D& b, bool ignore) {
    ColliderState* sa = a.world() == this ? a.state() : nullptr;
    ColliderState* sb = b.world() == this ? b.state() : nullptr;
    if (!sa || !sb) {
        Log::warning("physics: ignoreCollision between \"" + a.object().path() + "\" and \"" + b.object().path() +
                     "\": both colliders must be enabled in this world");
        return;
    }
    uint64_t key = pairKey(sa->id, sb->id);
    // Returns early when nothing changed: the pair was already ignored, or was not ignored when
    // asked to meet again. This spares a needless refilter.
    if (ignore ? !in_->ignored.insert(key).second : in_->ignored.erase(key) == 0) return;
    // Each side remembers the other's id so that removeCollider can find its pairs without
    // searching the whole set. Entries stay when a pair is allowed to meet again, so ignoring it a
    // second time has to check for duplicates.
    if (ignore)
        for (auto [s, other] : {std::pair{sa, sb->id}, std::pair{sb, sa->id}})
            if (std::find(s->ignoring.begin(), s->ignoring.end(), other) == s->ignoring.end())
                s->ignoring.push_back(other);
    // A solid collider on a body is filtered through that body; a trigger or a collider without a
    // body has its own object, which must be placed again.
    for (ColliderState* s : {sa, sb}) {
        if (s->body && !s->trigger) {
            s->body->needsRefilter = true;
            in_->refilterWanted = true;
        } else {
            s->needsPlace = true;
        }
    }
    in_->structureDirty = true;
}

bool PhysicsWorld::collisionIgnored(const Collider3D& a, const Collider3D& b) const {
    if (!a.state() || !b.state() || a.world() != this || b.world() != this) return false;
    return in_->ignored.count(pairKey(a.state()->id, b.state()->id)) != 0;
}

// --- the frame ------------------------------------------------------------------------------

void PhysicsWorld::sceneActivated(Scene& scene) {
    in_->pendingEnds.clear();
    // Components enabled before this world was added join now.
    scene.forEachObject(
        [&](SceneObject& o) {
            if (!o.isVisible()) return;
            for (const auto& beh : o.behaviours()) {
                // Skips components that are disabled, hidden or have not had their enable call;
                // the checks below skip those already registered.
                if (!beh->isEnabledAndVisible() || !beh->enableCalled()) continue;
                if (auto* rb = dynamic_cast<RigidBody3D*>(beh.get()); rb && !rb->world()) addBody(*rb);
                if (auto* c = dynamic_cast<Collider3D*>(beh.get()); c && !c->world()) addCollider(*c);
                if (auto* j = dynamic_cast<Joint3D*>(beh.get()); j && !j->state()) addJoint(*j);
                if (auto* cl = dynamic_cast<ClothSim*>(beh.get())) addCloth(*cl);
            }
        },
        false);
}

void PhysicsWorld::sceneUnloading(Scene&) {
    // The scene's colliders go now; their pairs end without calls.
    in_->touching.clear();
    in_->pendingEnds.clear();
    in_->pressed.clear();
}

void PhysicsWorld::physicsStep(float dt) {
    // Rejects zero, negative and NaN lengths in one test.
    if (!(dt > 0)) return;
    Internals& in = *in_;
    // Set before prepare(), which compares it with the step length each body's damping was last
    // computed for.
    in.stepLength = dt;
    in.prepare(true);
    // Zero substeps makes Bullet take one step of exactly dt, with no leftover time accumulated
    // and no interpolated poses for writeBack() to read.
    in.dynamics.stepSimulation(dt, 0, dt);
    in.writeBack();
    // Clothes come after writeBack() so that they see this step's transforms. Indexing with a
    // fresh size check stays valid if the list changes during a step, where an iterator might not.
    for (size_t i = 0; i < in.cloths.size(); ++i)
        if (in.cloths[i]->isEnabledAndVisible()) in.cloths[i]->step(dt, in.gravity);
    // Contacts are gathered only while something in the scene can hear them. Pairs
    // that began while nobody listened are not remembered: the first step with a
    // listener reports every pair touching then as beginning.
    Scene* scene = engine_.activeScene();
    if (scene && scene->calls(CallContacts).size() > 0) {
        in.collectTouching();
        in.deliver();
    } else {
        in.touching.clear();
        // Ends noted while nobody listened are dropped as well, so a later listener is not told of
        // the end of a contact it never saw begin.
        in.pendingEnds.clear();
    }
}

} // namespace sb
