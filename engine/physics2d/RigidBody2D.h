// A 2D rigid body in the world's XY plane. Its shape is made of the enabled
// PolygonShape2D components on its object and below it (down to the next
// body). The body's pose is its object's world X and Y and its turn about the
// world Z axis (positive turns +X towards +Y); the object's Z and its other
// turns are left as they are.
//
// Dynamic bodies are moved by the physics step and written back to their
// transforms after it; kinematic bodies move only by their velocity; static
// bodies stay. Moving the object by hand places the body there before the
// next step, whatever its type.
//
// Fields may be written directly; they are read before each step. Without a
// Physics2DWorld in the engine the velocities are kept and used once the body
// joins one. Non-finite values are refused with one error line.
#pragma once

#include "engine/core/Behaviour.h"

#include <array>

namespace sb {

class Physics2DWorld;
struct Body2DState;

enum class BodyType2D { Dynamic, Kinematic, Static };
inline constexpr std::array<const char*, 3> kBodyType2DNames{"Dynamic", "Kinematic", "Static"};
inline const std::array<const char*, 3>& enumNames(BodyType2D) { return kBodyType2DNames; }

// How a 2D force acts: over the next physics step, or as an instant change of momentum.
enum class Push2D { Force, Impulse };
inline constexpr std::array<const char*, 2> kPush2DNames{"Force", "Impulse"};
inline const std::array<const char*, 2>& enumNames(Push2D) { return kPush2DNames; }

class RigidBody2D : public Behaviour {
public:
    BodyType2D bodyType = BodyType2D::Dynamic;
    float mass = 1;             // kg, spread over its shapes by area; dynamic bodies only
    float linearDrag = 0;       // 1/s: speed is divided by (1 + drag × dt) per step
    float angularDrag = 0.05f;  // the same for turning
    float gravityScale = 1;     // share of the world's gravity acting on it
    bool fixedRotation = false; // never turns

    void onEnable() override;
    void onDisable() override;
    ~RigidBody2D() override;

    // World position in the XY plane, units.
    Vec2 position() const;
    // Teleports the body and its object at once.
    void setPosition(Vec2 p);
    // Turn about the world Z axis, degrees.
    float rotation() const;
    void setRotation(float degrees);

    // Units/s; setting it on a static body does nothing.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees/s, positive from +X towards +Y.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // Forces in world axes; ignored unless dynamic. Force acts over the next step,
    // Impulse changes the velocity at once.
    void addForce(Vec2 force, Push2D mode = Push2D::Force);
    void addForceAtPosition(Vec2 force, Vec2 worldPoint, Push2D mode = Push2D::Force);
    void addTorque(float torque, Push2D mode = Push2D::Force);

    bool isAwake() const;
    void wakeUp();

    // The world this body is registered with, or nullptr.
    Physics2DWorld* world() const { return world_; }

    // --- engine side ----------------------------------------------------------------
    Body2DState* state() const { return state_; }
    void bindPhysics(Physics2DWorld* w, Body2DState* s) {
        world_ = w;
        state_ = s;
    }
    // What a body out of any world keeps until it joins one (degrees/s for turning).
    Vec2 pendingVelocity() const { return pendingVelocity_; }
    float pendingAngularVelocity() const { return pendingAngular_; }

private:
    bool refuse(const char* what, Vec2 v) const;

    Vec2 pendingVelocity_;
    float pendingAngular_ = 0;

    Physics2DWorld* world_ = nullptr;
    Body2DState* state_ = nullptr;
};

} // namespace sb
