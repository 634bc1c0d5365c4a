/*
 * Enters a joint into the physics world found for it on enable and removes it on disable or
 * destruction. Changes after that go through invalidate, which only sets a flag on the joint's
 * state; the constraint itself is not touched here.
 */
#include "engine/physics/Joint3D.h"

#include "engine/physics/PhysicsInternal.h"

namespace sb {

SB_REGISTER(Joint3D, Behaviour) {
    t.field("connectedBody", &Joint3D::connectedBody, "none: held to the world")
        .field("anchor", &Joint3D::anchor, "own object's local space")
        .field("autoConfigureConnectedAnchor", &Joint3D::autoConfigureConnectedAnchor,
               "take connectedAnchor from where the anchor is")
        .field("connectedAnchor", &Joint3D::connectedAnchor, "connected body's local space (world space without one)")
        .field("enableCollision", &Joint3D::enableCollision, "let the two bodies collide");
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

// A null body is stored like any other; the flag is set even when the same body is given again.
void Joint3D::setConnectedBody(RigidBody3D* b) {
    connectedBody = Ref<RigidBody3D>(b);
    invalidate();
}

RigidBody3D* Joint3D::body() const { return object().getComponent<RigidBody3D>(); }

bool Joint3D::isActive() const { return state_ && state_->constraint; }

void Joint3D::invalidate() {
    // Without a state there is nothing to rebuild, so the call does nothing.
    if (state_) state_->needsBuild = true;
}

} // namespace sb
