// The crowd of a NavWorld as its back end runs it: Detour's crowd on the
// desktop (NavCrowd.cpp), the browser module's (web/NavCrowd.cpp). Agents are
// crowd indices here; NavWorld keeps the ids, goals and refusals on top.
// Seen only by the sources of engine/nav.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavTypes.h"

#include <cstdint>
#include <memory>

namespace sb {

// A polygon of a navigation mesh; 0 is none.
using NavPolyRef = uint32_t;

// Closer than this to its destination an agent has arrived even with no
// stopping distance (the crowd only ever slows down towards the end).
constexpr float kArrivalTolerance = 0.05f;

// Where an agent's move request stands (Detour's states, in its order).
enum class NavTargetState : uint8_t { None, Failed, Valid, Requesting, WaitingForQueue, WaitingForPath, Velocity };

class NavCrowd {
public:
    // A crowd for up to `maxAgents` agents on `mesh`, which must outlive it.
    // ok() is false when the back end could not set it up.
    NavCrowd(const NavMesh& mesh, const NavWorldSettings& settings);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    bool ok() const;

    // The mesh polygon nearest `point` within `extents`; 0 when none. Writes
    // the point on it and the polygon's island when asked.
    NavPolyRef nearest(Vec3 point, Vec3 extents, Vec3* onMesh, int* island = nullptr) const;

    // Adds an agent at a mesh point; -1 when the crowd is full.
    int add(Vec3 at, const NavAgentSettings& settings);
    void remove(int index);
    void setSettings(int index, const NavAgentSettings& settings);
    bool requestMoveTarget(int index, NavPolyRef ref, Vec3 at);
    // Drops the move target; with `stop` the agent also loses its speed at once.
    void resetMoveTarget(int index, bool stop);
    void update(float dt);

    Vec3 position(int index) const;
    Vec3 velocity(int index) const;
    Vec3 desiredVelocity(int index) const;
    bool walking(int index) const; // on the mesh, able to move
    NavTargetState targetState(int index) const;
    // The island of the polygon the agent stands on.
    int island(int index) const;
    // Whether the agent's path reaches `target` (on `targetRef`) and it is
    // within `reach` of its end.
    bool arrived(int index, NavPolyRef targetRef, Vec3 target, float reach) const;
    // Length of the agent's path to `target`; the straight line for whatever
    // cannot be measured.
    float remainingDistance(int index, Vec3 target) const;
    // The agent's position follows `position` along the mesh surface from
    // where it is, never through a wall.
    void follow(int index, Vec3 position);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What both back ends hand to their crowd for an agent's settings.
struct NavCrowdParams {
    float radius, height, maxAcceleration, maxSpeed;
    float collisionQueryRange, pathOptimizationRange, separationWeight;
    uint8_t updateFlags;           // Detour's DT_CROWD_* flags
    uint8_t obstacleAvoidanceType; // one of the four steering patterns below
};

// Detour's crowd update flags.
constexpr uint8_t kNavCrowdAnticipateTurns = 1, kNavCrowdObstacleAvoidance = 2, kNavCrowdSeparation = 4,
                  kNavCrowdOptimizeVis = 8, kNavCrowdOptimizeTopo = 16;

// Steering sample patterns from coarse to fine, one per avoidance level
// above None, each taken from Detour's default but for these.
struct NavAvoidancePattern {
    unsigned char divisions, rings, depth;
};
constexpr NavAvoidancePattern kNavAvoidancePatterns[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
constexpr float kNavAvoidanceVelocityBias = 0.5f;

} // namespace sb
