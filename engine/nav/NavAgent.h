// A navigation agent on its object: plans a path on the scene's navigation
// mesh to a destination and steers along it around the other agents (see
// NavSystem for when it steps).
//
// Enabled, it joins the crowd at its object's position (placed on the nearest
// mesh point once there is a mesh); disabled, it leaves the crowd and forgets
// its destination. With updatePosition on, every physics step moves the
// object to where the agent went and, with updateRotation, turns it about the
// world up axis towards its velocity at angularSpeed. With updatePosition off
// the agent never touches its object's transform: it simulates on its own
// and the caller reads nextPosition() to move the object however it likes.
//
// The settings may be written directly; they are applied before the next
// step. Without a NavSystem in the engine every call is accepted, does
// nothing and reads as "not on the mesh" (nextPosition() is the object's).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/nav/NavTypes.h"

#include <array>

namespace sb {

class NavSystem;

inline constexpr std::array<const char*, 5> kNavAvoidanceNames{"None", "Low", "Medium", "Good", "High"};
inline const std::array<const char*, 5>& enumNames(NavAvoidance) { return kNavAvoidanceNames; }

class NavAgent : public Behaviour {
public:
    float speed = 3.5f;                          // top speed, units/s
    float angularSpeed = 120;                    // turning speed, degrees/s (updateRotation)
    float acceleration = 8;                      // units/s²
    float stoppingDistance = 0;                  // stops this close to the destination, units
    float radius = 0.5f;                         // kept clear of other agents, units
    float height = 1;                            // units
    NavAvoidance avoidance = NavAvoidance::High; // quality of steering around other agents
    bool updatePosition = true;                  // the agent moves its object
    bool updateRotation = true;                  // with updatePosition: turns the object towards its velocity

    void onEnable() override;
    void onDisable() override;
    ~NavAgent() override;

    // Plans a path to the mesh point nearest `target`. False (with one warning)
    // when the target is off the mesh or out of reach, or the agent is disabled
    // or off the mesh; the agent then stops where it is. Asked before the
    // scene's first mesh is built, it is kept and planned once the mesh exists.
    bool setDestination(Vec3 target);
    // The mesh point it heads for (or reached); nextPosition() without one.
    Vec3 destination() const;
    // Drops the destination; the agent slows to a halt.
    void resetPath();
    // Places the agent (and, with updatePosition, its object) at the mesh point
    // nearest `position` at once; it then plans again to its destination.
    // False when that point is off the mesh.
    bool warp(Vec3 position);
    // Moves the simulated agent along the mesh towards `position` (with
    // updatePosition off, the way to tell it where its object ended up).
    void setNextPosition(Vec3 position);

    // Where the agent's own simulation has it (its object's position when it
    // is not in a crowd).
    Vec3 nextPosition() const;
    Vec3 velocity() const;
    // The velocity its path asks for, before avoidance and acceleration limits.
    Vec3 desiredVelocity() const;
    bool isOnNavMesh() const;
    // Length of the planned path to the destination; 0 without one.
    float remainingDistance() const;
    bool pathPending() const;
    // Following a path to a destination not yet reached.
    bool hasPath() const;

    void setSpeed(float unitsPerSecond);
    void setUpdatePosition(bool on);
    // The settings as the crowd takes them.
    NavAgentSettings settings() const;

    // --- engine side ----------------------------------------------------------------
    NavAgentId id() const { return id_; }
    void bindNav(NavSystem* system, NavAgentId id);
    // Before the crowd steps: settings and outside moves.
    void prepareStep();
    // After the crowd stepped: moves and turns the object.
    void finishStep(float dt);
    // The mesh was replaced: ask again for the destination.
    void meshRebuilt();

private:
    bool inWorld() const;

    NavSystem* system_ = nullptr;
    NavAgentId id_;
    NavAgentSettings applied_;
    Vec3 written_; // object position as the agent last left it
    Vec3 wanted_;  // the destination asked for
    bool hasWanted_ = false;
};

} // namespace sb
