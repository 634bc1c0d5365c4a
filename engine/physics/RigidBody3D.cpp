/*
 * Front end of a 3D body: it checks what callers pass in and turns it into changes on a Bullet
 * body, or into requests stored in the shared BodyState. The world and state pointers arrive
 * through bindPhysics; while they are null, pushes do nothing and the pose is read from the
 * transform. Settings are written to the public field first and then passed on through the world's
 * checkBodySettings. Velocity and force calls keep one order: refuse non-finite input, leave if
 * there is no body or it is kinematic, apply, then wake.
 */
#include "engine/physics/RigidBody3D.h"

#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace sb {

SB_REGISTER(RigidBody3D, Behaviour) {
    // A character is eleven bodies: the bomb level's handful are about fifty.
    t.sceneBudget(2000, "every body is stepped in every physics step")
        .field("mass", &RigidBody3D::mass, "kg; not used while kinematic")
        .field("drag", &RigidBody3D::drag, "linear drag, 1/s: speed is divided by (1 + drag × dt) per step")
        .field("angularDrag", &RigidBody3D::angularDrag, "the same for turning")
        .field("useGravity", &RigidBody3D::useGravity, "the world's gravity acts on it")
        .field("isKinematic", &RigidBody3D::isKinematic, "moved by its transform or movePosition, not by forces")
        .field("constraints", &RigidBody3D::constraintFlags, "world axes it does not move along or turn about")
        .field("continuousCollision", &RigidBody3D::continuousCollision,
               "swept tests, for small fast bodies that would tunnel");
}

void FieldCodec<BodyConstraints>::read(BodyConstraints& v, const nlohmann::json& j, LoadContext& c) {
    static const std::pair<const char*, BodyConstraints> names[] = {
        {"FreezeNone", FreezeNone},           {"FreezePositionX", FreezePositionX},
        {"FreezePositionY", FreezePositionY}, {"FreezePositionZ", FreezePositionZ},
        {"FreezeRotationX", FreezeRotationX}, {"FreezeRotationY", FreezeRotationY},
        {"FreezeRotationZ", FreezeRotationZ}, {"FreezePosition", FreezePosition},
        {"FreezeRotation", FreezeRotation},   {"FreezeAll", FreezeAll},
    };
    // Only whole numbers count as a mask; 4.0 is a float in JSON, so it falls through to the list
    // test and is reported there.
    if (j.is_number_integer()) {
        int bits = j.get<int>();
        // The six axis bits fill 0..63 without gaps, so a range check is enough to accept any
        // combination.
        if (bits < 0 || bits > int(FreezeAll)) {
            c.error("constraint bits must be within 0.." + std::to_string(int(FreezeAll)));
            return;
        }
        v = BodyConstraints(bits);
        return;
    }
    if (!j.is_array()) {
        c.error("expected a list of constraint names or a bit mask");
        return;
    }
    int bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::PathScope scope(c, std::to_string(i));
        // An entry that is not a string maps to the end iterator and is reported like a misspelt
        // name; get<std::string>() would throw on it.
        const auto* match = j[i].is_string() ? std::find_if(std::begin(names), std::end(names),
                                                            [&](auto& n) { return j[i].get<std::string>() == n.first; })
                                             : std::end(names);
        if (match == std::end(names)) {
            c.error("unknown constraint " + j[i].dump());
            return;
        }
        bits |= match->second;
    }
    // Assigned only once every entry is known, so a bad list leaves the earlier value whole.
    // ["FreezePositionZ", "FreezeRotation"] gives 4 | 56 = 60.
    v = BodyConstraints(bits);
}

namespace {

// Null while the component is unbound; callers test the result before they touch state_.
btRigidBody* bodyOf(BodyState* s) { return s ? s->body.get() : nullptr; }

void wake(BodyState& s) {
    // A body marked out of bounds stays as it is: in this file only a teleport or wakeUp clears
    // the mark, not a push.
    if (!s.outOfBounds) s.body->activate(true);
}

bool refuseRotation(const RigidBody3D& rb, const char* what, Quat q) {
    // The limit is on the squared length, so a quaternion shorter than about 1e-6 is refused. It
    // need not be of unit length, only long enough to be normalized.
    if (finite(q) && q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f) return false;
    Log::error("physics: \"" + rb.object().path() + "\": " + what + " (" + std::to_string(q.x) + ", " +
               std::to_string(q.y) + ", " + std::to_string(q.z) + ", " + std::to_string(q.w) +
               ") is not a usable rotation; refused");
    return true;
}

} // namespace

void RigidBody3D::onEnable() {
    if (PhysicsWorld* w = findPhysicsWorld(*this)) w->addBody(*this);
}

void RigidBody3D::onDisable() {
    if (world_) world_->removeBody(*this);
}

RigidBody3D::~RigidBody3D() {
    // Covers a component destroyed while still registered, so that the world does not keep a
    // pointer to it.
    if (world_) world_->removeBody(*this);
}

bool RigidBody3D::refuse(const char* what, Vec3 v) const {
    // True means the caller must drop the call; the error has then been logged already.
    if (v.isFinite()) return false;
    Log::error("physics: \"" + object().path() + "\": " + what + " " + vecText(v) + " is not finite; refused");
    return true;
}

// --- settings ------------------------------------------------------------------------------

void RigidBody3D::setMass(float kg) {
    mass = kg;
    // bindPhysics sets world_ and state_ together, so testing state_ is enough before using
    // world_.
    if (state_) world_->internals().checkBodySettings(*state_);
}

void RigidBody3D::setKinematic(bool on) {
    isKinematic = on;
    if (!state_) return;
    // At once, so that a force or velocity set right after acts on the new kind of body.
    world_->internals().checkBodySettings(*state_);
    world_->internals().flushBody(*state_);
}

void RigidBody3D::setUseGravity(bool on) {
    useGravity = on;
    if (state_) world_->internals().checkBodySettings(*state_);
}

void RigidBody3D::setDrag(float perSecond) {
    drag = perSecond;
    if (state_) world_->internals().checkBodySettings(*state_);
}

void RigidBody3D::setAngularDrag(float perSecond) {
    angularDrag = perSecond;
    if (state_) world_->internals().checkBodySettings(*state_);
}

void RigidBody3D::setConstraints(uint8_t flags) {
    // The mask drops the two high bits: 200 (128 + 64 + 8) becomes 8, FreezeRotationX.
    constraintFlags = BodyConstraints(flags & FreezeAll);
    if (state_) world_->internals().checkBodySettings(*state_);
}

// --- velocity and forces ----------------------------------------------------------------------

Vec3 RigidBody3D::velocity() const {
    btRigidBody* r = bodyOf(state_);
    return r ? fromBt(r->getLinearVelocity()) : Vec3{};
}

void RigidBody3D::setVelocity(Vec3 v) {
    if (refuse("velocity", v)) return;
    btRigidBody* r = bodyOf(state_);
    // The null test comes first because state_ may only be read when there is a body.
    if (!r || state_->kinematic) return;
    // Bullet stores the velocity as given, so frozen axes are zeroed here: with a factor of (1, 1,
    // 0), (2, 3, 4) becomes (2, 3, 0).
    r->setLinearVelocity(toBt(v) * r->getLinearFactor());
    wake(*state_);
}

Vec3 RigidBody3D::angularVelocity() const {
    btRigidBody* r = bodyOf(state_);
    return r ? fromBt(r->getAngularVelocity()) : Vec3{};
}

void RigidBody3D::setAngularVelocity(Vec3 w) {
    if (refuse("angular velocity", w)) return;
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    r->setAngularVelocity(toBt(w) * r->getAngularFactor());
    wake(*state_);
}

void RigidBody3D::addForce(Vec3 force, Push mode) {
    if (refuse("force", force)) return;
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    btVector3 f = toBt(force);
    switch (mode) {
    case Push::Force:
        r->applyCentralForce(f);
        break;
    case Push::Acceleration:
        // Scaling by the mass cancels Bullet's division by it. In the same way, Push::Velocity of
        // 3 on a mass of 4 is an impulse of 12 and changes the velocity by 3.
        r->applyCentralForce(f * state_->mass);
        break;
    case Push::Impulse:
        r->applyCentralImpulse(f);
        break;
    case Push::Velocity:
        r->applyCentralImpulse(f * state_->mass);
        break;
    }
    // Bullet does not move a sleeping body, so without this the push would show no effect until
    // something else woke it.
    wake(*state_);
}

void RigidBody3D::addForceAtPosition(Vec3 force, Vec3 worldPoint, Push mode) {
    if (refuse("force", force) || refuse("force position", worldPoint)) return;
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    btVector3 f = toBt(force);
    // The arm from the centre of mass, in world axes. A force of (0, 10, 0) applied 2 units along
    // X adds a torque of 20 about Z.
    btVector3 rel = toBt(worldPoint) - r->getCenterOfMassPosition();
    switch (mode) {
    case Push::Force:
        r->applyForce(f, rel);
        break;
    case Push::Acceleration:
        // The mass cancels for the linear part only; how fast the body turns still depends on its
        // inertia.
        r->applyForce(f * state_->mass, rel);
        break;
    case Push::Impulse:
        r->applyImpulse(f, rel);
        break;
    case Push::Velocity:
        r->applyImpulse(f * state_->mass, rel);
        break;
    }
    wake(*state_);
}

void RigidBody3D::addTorque(Vec3 torque, Push mode) {
    if (refuse("torque", torque)) return;
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    btVector3 t = toBt(torque);
    // The world inertia tensor, for the modes that ignore it: R · diag(I) · Rᵀ.
    auto inertiaTimes = [r](const btVector3& v) {
        const btVector3& inv = r->getInvInertiaDiagLocal();
        // An inverse of zero marks an axis that cannot turn; it maps to zero, not infinity, so
        // that axis gets no torque.
        btVector3 diag(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0, inv.z() != 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& basis = r->getWorldTransform().getBasis();
        // The vector goes into body axes, is scaled by each axis's moment and goes back to world
        // axes. Bullet's inverse tensor then undoes the scaling: an inverse of 0.25 gives a moment
        // of 4, and 4 × 0.25 leaves the requested value.
        return basis * ((basis.transpose() * v) * diag);
    };
    switch (mode) {
    case Push::Force:
        r->applyTorque(t);
        break;
    case Push::Acceleration:
        r->applyTorque(inertiaTimes(t));
        break;
    case Push::Impulse:
        r->applyTorqueImpulse(t);
        break;
    case Push::Velocity:
        // Added straight to the velocity, so no inertia is needed, but the angular factor must be
        // applied here to keep frozen axes still.
        r->setAngularVelocity(r->getAngularVelocity() + t * r->getAngularFactor());
        break;
    }
    wake(*state_);
}

void RigidBody3D::addExplosionForce(float strength, Vec3 centre, float radius, float centreDrop, Push mode) {
    // The three scalars travel as one Vec3 only to share the finite check.
    if (refuse("explosion centre", centre) || refuse("explosion", Vec3{strength, radius, centreDrop})) return;
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    Vec3 p = fromBt(r->getCenterOfMassPosition());
    float distance = Vec3::distance(p, centre);
    if (radius > 0 && distance > radius) return;
    // With radius 10, strength 50 and distance 4 the factor is 0.6 and the push 30.
    float falloff = radius > 0 ? 1 - distance / radius : 1;
    // The drop bends the direction only; the distance above uses the real centre. A body at (3, 0,
    // 0) with the centre at the origin and a drop of 4 is pushed along (0.6, 0.8, 0).
    Vec3 away = p - (centre - Vec3{0, centreDrop, 0});
    // A body sitting on the lowered centre has no direction away from it, so it goes up.
    Vec3 dir = away.sqrLength() > 1e-12f ? away.normalized() : Vec3::up();
    addForce(dir * (strength * falloff), mode);
}

// --- pose ---------------------------------------------------------------------------------

void RigidBody3D::movePosition(Vec3 p) {
    if (refuse("move position", p) || !state_) return;
    // Only a request is stored; another call before it is used replaces it.
    state_->hasMovePosition = true;
    state_->movePosition = p;
}

void RigidBody3D::moveRotation(Quat q) {
    if (refuseRotation(*this, "move rotation", q) || !state_) return;
    state_->hasMoveRotation = true;
    // Normalizing cannot divide by zero here, since refuseRotation has turned away near-zero
    // lengths.
    state_->moveRotation = q.normalized();
}

Vec3 RigidBody3D::position() const {
    btRigidBody* r = bodyOf(state_);
    return r ? fromBt(r->getWorldTransform().getOrigin()) : transform().position();
}

Quat RigidBody3D::rotation() const {
    btRigidBody* r = bodyOf(state_);
    return r ? fromBt(r->getWorldTransform().getRotation()) : transform().rotation();
}

namespace {

void teleport(RigidBody3D& rb, BodyState* s) {
    if (!s) return;
    btRigidBody& r = *s->body;
    Vec3 p;
    Quat q;
    // Reads the pose from the transform, so callers must write the transform first; the part they
    // did not set keeps the transform's value.
    worldPose(rb.transform(), p, q);
    btTransform t = toBt(p, q);
    r.setWorldTransform(t);
    // The interpolation pose jumps too, or Bullet could blend from the old place.
    r.setInterpolationWorldTransform(t);
    s->syncedPosition = p;
    s->syncedRotation = q;
    s->lastGood = t;
    // A move requested before the teleport would otherwise pull the body away again.
    s->hasMovePosition = s->hasMoveRotation = false;
    if (!s->kinematic) {
        // activate() cannot leave Bullet's disabled activation states, so the state is forced
        // first.
        if (s->outOfBounds) r.forceActivationState(ACTIVE_TAG);
        s->outOfBounds = false;
        r.activate(true);
    }
}

} // namespace

void RigidBody3D::setPosition(Vec3 p) {
    if (refuse("position", p)) return;
    transform().setPosition(p);
    teleport(*this, state_);
}

void RigidBody3D::setRotation(Quat q) {
    if (refuseRotation(*this, "rotation", q)) return;
    transform().setRotation(q);
    teleport(*this, state_);
}

void RigidBody3D::sleep() {
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    // Cleared so that the body does not resume its old motion when woken.
    r->setLinearVelocity(btVector3(0, 0, 0));
    r->setAngularVelocity(btVector3(0, 0, 0));
    r->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody3D::wakeUp() {
    btRigidBody* r = bodyOf(state_);
    if (!r || state_->kinematic) return;
    state_->outOfBounds = false;
    r->forceActivationState(ACTIVE_TAG);
    // Besides setting the state, activate() restarts Bullet's deactivation timer, so the body does
    // not doze off again at once.
    r->activate(true);
}

bool RigidBody3D::isSleeping() const {
    btRigidBody* r = bodyOf(state_);
    // An unbound body counts as asleep, a kinematic one never does.
    return !r || (!state_->kinematic && !r->isActive());
}

} // namespace sb
