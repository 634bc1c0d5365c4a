// Bullet constraints for the joints: made when both bodies are in the world,
// dropped when either leaves, made again when the connected body changes.
#include "engine/physics/PhysicsInternal.h"

#include "engine/physics/BallJoint3D.h"
#include "engine/physics/HingeJoint3D.h"

#include <algorithm>
#include <cmath>

namespace sb {

namespace {
constexpr int kLimitedJointIterations = 40; // Bullet's world default is 10
} // namespace

void PhysicsWorld::Internals::dropJoint(JointState& j) {
    if (j.constraint) dynamics.removeConstraint(j.constraint.get());
    j.constraint.reset();
    if (j.a && j.b) {
        j.a->needsRefilter = j.b->needsRefilter = true;
        refilterWanted = true;
    }
    j.a = j.b = nullptr;
}

BodyState* PhysicsWorld::Internals::findBody(const RigidBody3D* rb) const {
    return rb && rb->world() == &world ? rb->state() : nullptr;
}

void PhysicsWorld::Internals::buildJoint(JointState& j) {
    j.needsBuild = false;
    dropJoint(j);
    Joint3D& joint = *j.owner;
    RigidBody3D* ownBody = joint.body();
    BodyState* a = findBody(ownBody);
    j.builtWith = joint.connectedBody;
    j.builtWithWorld = !joint.connectedBody.wasSet();
    if (!a || !a->inWorld) {
        if (!j.missingBodyReported) {
            j.missingBodyReported = true;
            Log::error("physics: \"" + joint.object().path() + "\": a " + std::string(joint.typeName()) +
                       " needs an enabled RigidBody3D on its object");
        }
        return;
    }
    j.missingBodyReported = false;
    BodyState* b = nullptr;
    if (joint.connectedBody.wasSet()) {
        b = findBody(joint.connectedBody.get());
        if (!b || !b->inWorld || b == a) return; // nothing to hold on to
    }
    btRigidBody& ra = *a->body;
    btRigidBody& rbB = b ? *b->body : anchor;
    const btTransform& ta = ra.getWorldTransform();
    const btTransform tb = b ? rbB.getWorldTransform() : btTransform::getIdentity();

    btVector3 pivotA = toBt(Vec3::scale(joint.anchor, ownBody->transform().worldScale()));
    btVector3 worldPivot = ta * pivotA;
    btVector3 pivotB;
    if (joint.autoConfigureConnectedAnchor) {
        pivotB = tb.inverse() * worldPivot;
        Vec3 local = fromBt(pivotB);
        if (b) {
            Vec3 s = b->owner->transform().worldScale();
            auto safeDiv = [](float v, float d) { return std::fabs(d) < 1e-12f ? v : v / d; };
            local = {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
        }
        joint.connectedAnchor = local;
    } else {
        pivotB = b ? toBt(Vec3::scale(joint.connectedAnchor, b->owner->transform().worldScale()))
                   : toBt(joint.connectedAnchor);
    }

    bool limited = false;
    switch (joint.kind()) {
    case Joint3D::Kind::Ball: {
        const auto& ball = static_cast<const BallJoint3D&>(joint);
        if (!ball.useLimits) {
            j.constraint = std::make_unique<btPoint2PointConstraint>(ra, rbB, pivotA, pivotB);
            break;
        }
        // Bullet's cone-twist joint twists about its frames' X axis and swings that axis
        // within the cone; B's frame matches A's now, so both limits count from this pose.
        Vec3 axis = ball.twistAxis.sqrLength() > 1e-12f ? ball.twistAxis.normalized() : Vec3::up();
        btQuaternion turn = shortestArcQuat(btVector3(1, 0, 0), toBt(axis));
        btTransform frameA(turn, pivotA);
        btTransform frameB = tb.inverse() * ta * frameA;
        frameB.setOrigin(pivotB);
        auto cone = std::make_unique<btConeTwistConstraint>(ra, rbB, frameA, frameB);
        const float swing = std::clamp(ball.swingLimit, 1.0f, 180.0f) * kDegToRad;
        const float twist = std::clamp(ball.twistLimit, 0.0f, 180.0f) * kDegToRad;
        cone->setLimit(swing, swing, twist);
        limited = true;
        j.constraint = std::move(cone);
        break;
    }
    case Joint3D::Kind::Hinge: {
        const auto& h = static_cast<const HingeJoint3D&>(joint);
        Vec3 axis = h.axis.sqrLength() > 1e-12f ? h.axis.normalized() : Vec3::right();
        // A frame whose Z is the hinge axis; B's frame matches it now, so the angle starts at 0.
        btQuaternion turn = shortestArcQuat(btVector3(0, 0, 1), toBt(axis));
        btTransform frameA(turn, pivotA);
        btTransform frameB = tb.inverse() * ta * frameA;
        frameB.setOrigin(pivotB);
        auto hinge = std::make_unique<btHingeConstraint>(ra, rbB, frameA, frameB);
        if (h.useLimits) hinge->setLimit(h.minAngle * kDegToRad, h.maxAngle * kDegToRad);
        limited = h.useLimits;
        j.constraint = std::move(hinge);
        break;
    }
    case Joint3D::Kind::Fixed: {
        btTransform frameA(btQuaternion::getIdentity(), pivotA);
        btTransform frameB = tb.inverse() * ta * frameA;
        frameB.setOrigin(pivotB);
        j.constraint = std::make_unique<btFixedConstraint>(ra, rbB, frameA, frameB);
        break;
    }
    }
    // Limited joints hold chains of light and heavy parts (a ragdoll's limbs on its
    // trunk): more solver passes keep them on their anchors under a hard blow.
    if (limited) j.constraint->setOverrideNumSolverIterations(kLimitedJointIterations);
    dynamics.addConstraint(j.constraint.get(), !joint.enableCollision);
    j.a = a;
    j.b = b;
    if (!a->outOfBounds) ra.activate(true);
    if (b && !b->outOfBounds) rbB.activate(true);
    // Pairs met before the joint keep their contacts until the bodies are re-added.
    if (b && !joint.enableCollision) {
        a->needsRefilter = b->needsRefilter = true;
        refilterWanted = true;
    }
}

} // namespace sb
