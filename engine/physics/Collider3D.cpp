/*
 * Puts a collider into the physics world found for it on enable, and takes it out on disable or
 * destruction. Removal goes through world_, which bindPhysics sets, so a collider that no world
 * has bound skips it. Bounds are worked out from the current transform at each call; centre and
 * size both go through the virtual bounds, so an override changes them too.
 */
#include "engine/physics/Collider3D.h"

#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(Collider3D, Behaviour) {
    t.field("isTrigger", &Collider3D::isTrigger, "detects overlaps, blocks nothing")
        .field("friction", &Collider3D::friction, "0..1; a body uses the values of its first solid collider")
        .field("bounciness", &Collider3D::bounciness, "0..1");
}

void Collider3D::onEnable() {
    if (PhysicsWorld* w = findPhysicsWorld(*this)) w->addCollider(*this);
}

void Collider3D::onDisable() {
    if (world_) world_->removeCollider(*this);
}

Collider3D::~Collider3D() {
    if (world_) world_->removeCollider(*this);
}

Vec3 Collider3D::worldPoint(Vec3 local) const { return transform().transformPoint(local); }

void Collider3D::bounds(Vec3& min, Vec3& max) const {
    // The local box, carried through the transform: its world bounds hold every corner.
    Vec3 lo, hi;
    localBounds(lo, hi);
    const Mat4& m = transform().localToWorld();
    Vec3 centre = m.transformPoint((lo + hi) * 0.5f);
    Vec3 half = (hi - lo) * 0.5f;
    Vec3 extent;
    // The absolute matrix entries add up each local axis's reach along the world axis: half sizes
    // of 1, turned 45 degrees about y, give 0.707 + 0.707 = 1.414 along x.
    for (int row = 0; row < 3; ++row)
        extent[row] =
            std::fabs(m.at(row, 0)) * half.x + std::fabs(m.at(row, 1)) * half.y + std::fabs(m.at(row, 2)) * half.z;
    min = centre - extent;
    max = centre + extent;
}

Vec3 Collider3D::boundsCenter() const {
    Vec3 lo, hi;
    bounds(lo, hi);
    return (lo + hi) * 0.5f;
}

Vec3 Collider3D::boundsSize() const {
    Vec3 lo, hi;
    bounds(lo, hi);
    return hi - lo;
}

RigidBody3D* Collider3D::attachedBody() const { return state_ && state_->body ? state_->body->owner : nullptr; }

} // namespace sb
