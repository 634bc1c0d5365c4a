// The Detour crowd behind a NavWorld. Seen only by the sources of engine/nav.
#pragma once

#include "engine/nav/NavMeshImpl.h"
#include "engine/nav/NavWorld.h"

#include <DetourCrowd.h>

#include <vector>

namespace sb {

// Corners looked at when measuring the path still to walk.
constexpr int kMaxStraightPath = 256;
// Closer than this to its destination an agent has arrived even with no
// stopping distance (the crowd only ever slows down towards the end).
constexpr float kArrivalTolerance = 0.05f;

struct NavWorld::Impl {
    enum class Goal { None, Moving, Arrived };

    struct Agent {
        bool used = false;
        uint32_t generation = 0;
        bool enabled = true;
        int crowdIndex = -1; // -1: not in the crowd (disabled, off the mesh, no mesh)
        NavAgentSettings settings;
        Vec3 position; // where the object is (see NavWorld.h)
        Vec3 next;     // the agent's own position while not in the crowd
        Goal goal = Goal::None;
        Vec3 requested; // destination as asked for
        Vec3 target;    // ... and as found on the mesh
        dtPolyRef targetRef = 0;
        bool offMeshLogged = false;
        // The last refused destination, so that asking again does not log again.
        bool refused = false;
        Vec3 refusedTarget;
        const char* refusedReason = nullptr;
    };

    explicit Impl(const NavWorldSettings& settings);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void createCrowd();
    void destroyCrowd();
    dtCrowdAgentParams crowdParams(const NavAgentSettings& s) const;

    Agent* find(NavAgentId id);
    const Agent* find(NavAgentId id) const;
    dtCrowdAgent* crowdAgent(const Agent& a);
    const dtCrowdAgent* crowdAgent(const Agent& a) const;
    uint32_t slotOf(const Agent& a) const { return static_cast<uint32_t>(&a - agents.data()); }

    // Takes the agent out of the crowd, keeping where it was.
    void unplace(Agent& a);
    // Puts an enabled agent into the crowd at the mesh point nearest `at`;
    // false (one warning) when there is none.
    bool place(Agent& a, Vec3 at);
    // Drops the crowd's move target and stops the agent dead.
    void halt(Agent& a);
    // Refuses a destination: warns unless this same refusal was the last one.
    bool refuse(Agent& a, Vec3 target, const char* reason);
    bool requestDestination(Agent& a, Vec3 target);
    float cornerDistance(const dtCrowdAgent& ag) const;
    bool arrived(const Agent& a, const dtCrowdAgent& ag) const;

    NavWorldSettings settings;
    NavMesh mesh;
    dtCrowd* crowd = nullptr; // refers to `mesh`; freed first
    std::vector<Agent> agents;
    int agentCount = 0;
    mutable std::vector<float> straightPath; // scratch for remainingDistance
};

} // namespace sb
