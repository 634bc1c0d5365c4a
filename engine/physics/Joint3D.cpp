/*
 * Adds the joint to the physics world found on enable and removes it on disable or destruction.
 * Setting the connected body builds nothing at once: it stores the reference and flags the bound
 * state for rebuilding.
 */
#include "engine/physics/Joint3D.h"

#include "engine/physics/PhysicsInternal.h"

namespace sb {

SB_REGISTER(Joint3D, Behaviour) {
    t.field("connectedBody", &Joint3D::connectedBody)
        .field("anchor", &Joint3D::anchor)
        .field("autoConfigureConnectedAnchor", &Joint3D::autoConfigureConnectedAnchor)
        .field("connectedAnchor", &Joint3D::connectedAnchor)
        .field("enableCollision", &Joint3D::enableCollision);
}

void Joint3D::onEnable() {
    if (PhysicsWorld* w = findPhysicsWorld(*this)) w->addJoint(*this);
}

void Joint3D::onDisable() {
    if (world_) world_->removeJoint(*this);
}

Joint3D::~Joint3D() {
    if (world_) world_->removeJoint(*this);
}

void Joint3D::setConnectedBody(RigidBody3D* b) {
    connectedBody = Ref<RigidBody3D>(b);
    invalidate();
}

RigidBody3D* Joint3D::body() const { return object().getComponent<RigidBody3D>(); }

// A bound joint can still lack a constraint, so both are tested.
bool Joint3D::isActive() const { return state_ && state_->constraint; }

void Joint3D::invalidate() {
    // An unbound joint has no state to flag.
    if (state_) state_->needsBuild = true;
}

} // namespace sb
