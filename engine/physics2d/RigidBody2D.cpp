/*
 * Gives gameplay one interface to a 2D body whether or not it is in a physics world. With a Box2D
 * body behind the state, reads and writes go to it; otherwise the pose comes from the transform
 * and the velocities from the pending values. Angles are degrees on this side and radians in
 * Box2D, so they are converted at each crossing. Setters and pushes test their input for
 * non-finite values before changing anything.
 */
#include "engine/physics2d/RigidBody2D.h"

#include "engine/core/Log.h"
#include "engine/physics2d/Physics2DInternal.h"

namespace sb {

SB_REGISTER(RigidBody2D, Behaviour) {
    t.field("bodyType", &RigidBody2D::bodyType,
            "Dynamic: moved by forces; Kinematic: moved by its transform; Static: never moves")
        .field("mass", &RigidBody2D::mass, "kg, spread over its shapes by area; dynamic bodies only")
        .field("linearDrag", &RigidBody2D::linearDrag, "1/s: speed is divided by (1 + drag × dt) per step")
        .field("angularDrag", &RigidBody2D::angularDrag, "the same for turning")
        .field("gravityScale", &RigidBody2D::gravityScale, "share of the world's gravity acting on it")
        .field("fixedRotation", &RigidBody2D::fixedRotation, "never turns");
}

namespace {

// Null both without a state and with a state that has no body, so callers test one pointer.
b2Body* bodyOf(Body2DState* s) { return s ? s->body : nullptr; }

} // namespace

void RigidBody2D::onEnable() {
    if (Physics2DWorld* w = findPhysics2DWorld(*this)) w->addBody(*this);
}

// The velocities must be read before removeBody(), while the Box2D body can still be asked.
void RigidBody2D::onDisable() {
    if (b2Body* b = bodyOf(state_)) {
        // Kept for when it is enabled again.
        pendingVelocity_ = fromB2(b->GetLinearVelocity());
        pendingAngular_ = b->GetAngularVelocity() * kRadToDeg;
    }
    if (world_) world_->removeBody(*this);
}

RigidBody2D::~RigidBody2D() {
    if (world_) world_->removeBody(*this);
}

// Returns true when the caller must stop. Single numbers are passed as X with a Y of 0, so both
// parts are tested the same way.
bool RigidBody2D::refuse(const char* what, Vec2 v) const {
    if (isFinite(v.x) && isFinite(v.y)) return false;
    Log::error("physics2d: \"" + object().path() + "\": " + what + " (" + std::to_string(v.x) + ", " +
               std::to_string(v.y) + ") is not finite; refused");
    return true;
}

Vec2 RigidBody2D::position() const {
    if (b2Body* b = bodyOf(state_)) return fromB2(b->GetPosition());
    return poseOf(transform()).position;
}

// The transform is written first because the body is then placed from it. world_ is used without a
// test: bindPhysics() sets it together with state_, and a state must come with a world.
void RigidBody2D::setPosition(Vec2 p) {
    if (refuse("position", p)) return;
    SceneTransform& t = transform();
    const Vec3 at = t.position();
    t.setPosition({p.x, p.y, at.z});
    if (state_) world_->internals().placeFromTransform(*state_);
}

// Box2D does not wrap its angle, so a body that has spun around can report a value such as 450.
float RigidBody2D::rotation() const {
    if (b2Body* b = bodyOf(state_)) return b->GetAngle() * kRadToDeg;
    return transform().eulerAngles().z;
}

// The X and Y turns are read back and passed on, so a change here is to Z alone.
void RigidBody2D::setRotation(float degrees) {
    if (refuse("rotation", {degrees, 0})) return;
    SceneTransform& t = transform();
    const Vec3 e = t.eulerAngles();
    t.setRotation(Quat::fromEuler(e.x, e.y, degrees));
    if (state_) world_->internals().placeFromTransform(*state_);
}

Vec2 RigidBody2D::velocity() const {
    if (b2Body* b = bodyOf(state_)) return fromB2(b->GetLinearVelocity());
    return pendingVelocity_;
}

// The pending value is written even with a live body; onDisable() later replaces it with the
// body's actual velocity.
void RigidBody2D::setVelocity(Vec2 v) {
    if (refuse("velocity", v) || bodyType == BodyType2D::Static) return;
    pendingVelocity_ = v;
    if (b2Body* b = bodyOf(state_)) b->SetLinearVelocity(toB2(v));
}

float RigidBody2D::angularVelocity() const {
    if (b2Body* b = bodyOf(state_)) return b->GetAngularVelocity() * kRadToDeg;
    return pendingAngular_;
}

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    if (refuse("angular velocity", {degreesPerSecond, 0}) || bodyType == BodyType2D::Static) return;
    pendingAngular_ = degreesPerSecond;
    if (b2Body* b = bodyOf(state_)) b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

// Unlike a velocity, a push on a body outside a world is dropped, not kept. The type is asked of
// the Box2D body, not of the bodyType field. Example: on a mass of 2, an Impulse of 6 adds 3
// units/s at once, while a Force of 6 over a 0.02 s step adds 0.06.
void RigidBody2D::addForce(Vec2 force, Push2D mode) {
    b2Body* b = bodyOf(state_);
    if (refuse("force", force) || !b || b->GetType() != b2_dynamicBody) return;
    if (mode == Push2D::Impulse) b->ApplyLinearImpulseToCenter(toB2(force), true);
    else b->ApplyForceToCenter(toB2(force), true);
}

// Away from the centre of mass the push also turns the body: (0, 2) applied 3 units to its right
// gives a torque of 6.
void RigidBody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, Push2D mode) {
    b2Body* b = bodyOf(state_);
    if (refuse("force", force) || refuse("force point", worldPoint) || !b || b->GetType() != b2_dynamicBody) return;
    if (mode == Push2D::Impulse) b->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
    else b->ApplyForce(toB2(force), toB2(worldPoint), true);
}

// The torque goes to Box2D unconverted, so its effect is in radians: an Impulse of 1 on an inertia
// of 1 adds 1 rad/s, which angularVelocity() reports as about 57.3.
void RigidBody2D::addTorque(float torque, Push2D mode) {
    b2Body* b = bodyOf(state_);
    if (refuse("torque", {torque, 0}) || !b || b->GetType() != b2_dynamicBody) return;
    if (mode == Push2D::Impulse) b->ApplyAngularImpulse(torque, true);
    else b->ApplyTorque(torque, true);
}

bool RigidBody2D::isAwake() const {
    b2Body* b = bodyOf(state_);
    return b && b->IsAwake();
}

void RigidBody2D::wakeUp() {
    if (b2Body* b = bodyOf(state_)) b->SetAwake(true);
}

} // namespace sb
