// A 3D rigid body. Its shape is made of the enabled colliders on its object and
// below it (down to the next body). Dynamic bodies are moved by the physics step
// and their transform is written back after it; kinematic bodies follow their
// transform (or movePosition/moveRotation) and push dynamic bodies as they go.
//
// Without a PhysicsWorld in the engine every call is accepted and does nothing.
// Non-finite values (NaN, infinity) are refused with one error line naming the
// object; the body keeps its last good state.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"

namespace sb {

class PhysicsWorld;
struct BodyState;

// World axes along or about which a body does not move; one value, the bits OR'ed.
enum BodyConstraints : uint8_t {
    FreezeNone = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePositionZ = 4,
    FreezeRotationX = 8,
    FreezeRotationY = 16,
    FreezeRotationZ = 32,
    FreezePosition = 7,
    FreezeRotation = 56,
    FreezeAll = 63,
};

// Scene data: a number within 0..63 (the bits), or a list of names, e.g.
// ["FreezePositionZ", "FreezeRotation"].
template <>
struct FieldCodec<BodyConstraints> {
    static constexpr const char* name = "int";
    static void read(BodyConstraints& v, const nlohmann::json& j, LoadContext& c);
};

class RigidBody3D : public Behaviour {
public:
    float mass = 1;            // kg; not used while kinematic
    float drag = 0;            // linear drag, 1/s: speed is divided by (1 + drag × dt) per step
    float angularDrag = 0.05f; // the same for turning
    bool useGravity = true;    // the world's gravity acts on it
    bool isKinematic = false;  // moved by its transform or movePosition, not by forces
    BodyConstraints constraintFlags =
        FreezeNone;                   // scene "constraints": world axes it does not move along or turn about
    bool continuousCollision = false; // swept tests, for small fast bodies that would tunnel

    void onEnable() override;
    void onDisable() override;
    ~RigidBody3D() override;

    // Settings; the fields may also be written directly, they are read before each step
    // (setKinematic switches at once, so that a velocity or force set next applies).
    void setMass(float kg);
    void setKinematic(bool on);
    void setUseGravity(bool on);
    void setDrag(float perSecond);
    void setAngularDrag(float perSecond);
    // The frozen axes as one value (BodyConstraints bits); bits above FreezeAll are dropped.
    uint8_t constraints() const { return constraintFlags; }
    void setConstraints(uint8_t flags);

    // World-space linear velocity (units/s) and angular velocity (radians/s).
    // Setting either on a kinematic body does nothing; frozen axes stay zero.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    // Forces and torques in world axes. Force and Acceleration act over the next step;
    // Impulse and Velocity change the velocity at once. Ignored while kinematic.
    void addForce(Vec3 force, Push mode = Push::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, Push mode = Push::Force);
    void addTorque(Vec3 torque, Push mode = Push::Force);
    // A push away from `centre` whose strength falls linearly from `strength` at the
    // centre to zero at `radius`; bodies farther than `radius` are left alone (radius
    // <= 0: full strength at any distance). `centreDrop` lowers the centre used for
    // the direction, which lifts the push.
    void addExplosionForce(float strength, Vec3 centre, float radius, float centreDrop = 0, Push mode = Push::Force);

    // Places the body there during the next step: a kinematic body travels (and pushes
    // what it meets), a dynamic one is placed and keeps its velocity; contacts act as usual.
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);

    // World pose of the body. Setting teleports it (and its transform) at once.
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    // The world this body is registered with, or nullptr.
    PhysicsWorld* world() const { return world_; }

    // --- engine side ----------------------------------------------------------------
    BodyState* state() const { return state_; }
    void bindPhysics(PhysicsWorld* w, BodyState* s) {
        world_ = w;
        state_ = s;
    }

private:
    bool refuse(const char* what, Vec3 v) const;

    PhysicsWorld* world_ = nullptr;
    BodyState* state_ = nullptr;
};

} // namespace sb
