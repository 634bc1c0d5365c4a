// The navigation world of a scene: one navigation mesh and the agents that
// plan paths and steer on it (a Detour crowd).
//
// Everything runs on the main thread. The engine calls step() once per
// physics step; between steps callers set destinations and read what the
// agents plan. An agent has two positions:
//   - nextPosition(): where the agent's own simulation has it, on the mesh;
//   - position(): where its object is. With updatePosition on the two are the
//     same (the agent moves the object); with it off the caller moves the
//     object itself and reports where it ended up through setPosition().
// A world without a mesh (none set yet, or a failed build) keeps its agents
// where they are. Calls with an id that is no longer valid do nothing and
// read as zero or false.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTypes.h"

#include <memory>

namespace sb {

class NavWorld {
public:
    explicit NavWorld(const NavWorldSettings& settings = {});
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    // --- The mesh ---------------------------------------------------------

    // Builds a mesh from `geometry` and puts it in place (see setMesh). On a
    // failed build (one error line logged) the world is left without a mesh.
    bool build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    // Replaces the mesh. Agents keep their positions and are placed on the new
    // mesh; their destinations are dropped.
    void setMesh(NavMesh mesh);
    const NavMesh& mesh() const;
    bool hasMesh() const;
    // The closest mesh point within the world's search extents of `point`.
    bool nearestPoint(Vec3 point, Vec3& onMesh) const;

    // --- Agents -----------------------------------------------------------

    // Adds an enabled agent at `position` (placed at the nearest mesh point).
    // Returns an invalid id, with an error line, when the world is full.
    NavAgentId addAgent(Vec3 position, const NavAgentSettings& settings = {});
    // False when `id` was not a live agent. The id stays invalid for good.
    bool removeAgent(NavAgentId id);
    bool contains(NavAgentId id) const;
    int agentCount() const;

    // A disabled agent neither moves nor is steered around, and loses its
    // destination. Enabling places it again at position() (warp it first to
    // put it somewhere else).
    void setEnabled(NavAgentId id, bool enabled);
    bool enabled(NavAgentId id) const;
    // Whether the agent stands on the mesh and so can move at all.
    bool onMesh(NavAgentId id) const;

    NavAgentSettings settings(NavAgentId id) const;
    // Applies at once, even mid-path.
    void setSettings(NavAgentId id, const NavAgentSettings& settings);
    void setSpeed(NavAgentId id, float speed);
    void setUpdatePosition(NavAgentId id, bool updatePosition);

    // Plans a path to the mesh point nearest `target`. A target off the mesh,
    // one the agent cannot walk to, or an agent that is disabled or off the
    // mesh: returns false, logs one warning (not again for the same target)
    // and the agent stops where it is.
    bool setDestination(NavAgentId id, Vec3 target);
    // Drops the destination; the agent slows to a halt.
    void resetPath(NavAgentId id);
    // The mesh point the agent is heading for (or reached); its
    // nextPosition() when it has none.
    Vec3 destination(NavAgentId id) const;

    // Places the agent at the mesh point nearest `position` at once, at rest,
    // and plans again to its destination if it had one. False when that point
    // is off the mesh (the agent then stays there without moving).
    bool warp(NavAgentId id, Vec3 position);
    // The caller's object is at `position` now. The agent's own position
    // follows it along the mesh surface (not through walls); use warp for a
    // jump.
    void setPosition(NavAgentId id, Vec3 position);

    Vec3 position(NavAgentId id) const;
    Vec3 nextPosition(NavAgentId id) const;
    Vec3 velocity(NavAgentId id) const;
    // The velocity the path asks for, before avoiding others and before the
    // acceleration limit.
    Vec3 desiredVelocity(NavAgentId id) const;
    // Length of the planned path from nextPosition() to the destination (the
    // straight line for any part still being planned); 0 without a destination.
    float remainingDistance(NavAgentId id) const;
    // A path to the destination is still being searched for.
    bool pathPending(NavAgentId id) const;
    // The agent is following a path to its destination (not yet reached).
    bool hasPath(NavAgentId id) const;

    // Advances every enabled agent by `dt` seconds: plans, steers around the
    // others, moves and detects arrival. Ignores dt <= 0. Allocates nothing.
    void step(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sb
