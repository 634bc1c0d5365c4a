// Base of the 3D joints. A joint sits on an object with a RigidBody3D and ties it
// to `connectedBody`, or to a fixed point in the world when there is none. The
// connected body can be set, changed or removed at any time; the joint takes
// effect from the next physics step. If the connected body is destroyed or
// disabled the joint holds nothing until another body is set.
//
// The two joined bodies do not collide with each other unless `enableCollision`.
#pragma once

#include "engine/core/Behaviour.h"

namespace sb {

class PhysicsWorld;
class RigidBody3D;
struct JointState;

class Joint3D : public Behaviour {
public:
    Ref<RigidBody3D> connectedBody;           // none: held to the world
    Vec3 anchor;                              // own object's local space
    bool autoConfigureConnectedAnchor = true; // take connectedAnchor from where the anchor is
    Vec3 connectedAnchor;                     // connected body's local space (world space without one)
    bool enableCollision = false;             // let the two bodies collide

    enum class Kind { Ball, Hinge, Fixed };
    virtual Kind kind() const = 0;

    void onEnable() override;
    void onDisable() override;
    ~Joint3D() override;

    // nullptr ties the body to the world at the anchor's current place.
    void setConnectedBody(RigidBody3D* body);
    // The body on the joint's own object, or nullptr.
    RigidBody3D* body() const;
    // True while a constraint acts (after the step that created it).
    bool isActive() const;

    // --- engine side ----------------------------------------------------------------
    JointState* state() const { return state_; }
    void bindPhysics(PhysicsWorld* w, JointState* s) {
        world_ = w;
        state_ = s;
    }
    // Marks the joint for re-creation before the next step.
    void invalidate();

private:
    PhysicsWorld* world_ = nullptr;
    JointState* state_ = nullptr;
};

// A kept reference to any joint.
using JointRef = Ref<Joint3D>;

} // namespace sb
