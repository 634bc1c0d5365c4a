// Base of the 3D colliders. A collider on an object with an enabled RigidBody3D,
// or below one, is part of that body's shape (the nearest body up the hierarchy
// wins); any other collider is static. Triggers detect overlaps and block nothing.
//
// Enable/disable: a disabled collider (or one on an inactive object) neither
// collides nor triggers. Changes to the fields, the object's layer, scale or
// place in the hierarchy are picked up before the next physics step.
#pragma once

#include "engine/core/Behaviour.h"

#include <array>

namespace sb {

class PhysicsWorld;
class RigidBody3D;
struct ColliderState;

class Collider3D : public Behaviour {
public:
    bool isTrigger = false; // detects overlaps, blocks nothing
    float friction = 0.6f;  // 0..1; a body uses the values of its first solid collider
    float bounciness = 0;   // 0..1

    enum class Kind { Box, Sphere, Capsule, Mesh };
    virtual Kind kind() const = 0;

    void onEnable() override;
    void onDisable() override;
    ~Collider3D() override;

    void setTrigger(bool on) { isTrigger = on; }
    // World-space axis-aligned bounds, from the current transform (no physics step needed).
    virtual void bounds(Vec3& min, Vec3& max) const;
    Vec3 boundsCenter() const;
    Vec3 boundsSize() const;
    // The body this collider is part of (solid) or follows (trigger); nullptr when static
    // or not in a physics world.
    RigidBody3D* attachedBody() const;
    // The world this collider is registered with, or nullptr.
    PhysicsWorld* world() const { return world_; }

    // --- engine side ----------------------------------------------------------------
    // The shape's parameters, compared before each step so that field writes are seen.
    using ShapeParams = std::array<float, 8>;
    virtual ShapeParams shapeParams() const = 0;
    // Bounds in the object's local space (before its transform).
    virtual void localBounds(Vec3& min, Vec3& max) const = 0;
    // The shape's centre in the object's local space.
    virtual Vec3 localCenter() const { return {}; }
    ColliderState* state() const { return state_; }
    void bindPhysics(PhysicsWorld* w, ColliderState* s) {
        world_ = w;
        state_ = s;
    }

protected:
    // The world-space centre of a local point, and the object's world rotation and scale.
    Vec3 worldPoint(Vec3 local) const;

private:
    PhysicsWorld* world_ = nullptr;
    ColliderState* state_ = nullptr;
};

} // namespace sb
