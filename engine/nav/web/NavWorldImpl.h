// The browser module's crowd behind a NavWorld. The module's agents are read
// back into `crowd` after every call that moves or re-plans them, so that
// the queries between steps are plain reads. Seen only by the sources of
// engine/nav/web.
#pragma once

#include "engine/nav/NavWorld.h"
#include "engine/nav/web/NavMeshImpl.h"
#include "engine/nav/web/NavRecast.h"

#include <vector>

namespace sb {

// Closer than this to its destination an agent has arrived even with no
// stopping distance (the crowd only ever slows down towards the end).
constexpr float kArrivalTolerance = 0.05f;

struct NavWorld::Impl {
    enum class Goal { None, Moving, Arrived };

    struct Agent {
        bool used = false;
        uint32_t generation = 0;
        bool enabled = true;
        int crowdIndex = -1;        // -1: not in the crowd (disabled, off the mesh, no mesh)
        recast::AgentState crowd{}; // the module's agent as last read
        NavAgentSettings settings;
        Vec3 position; // where the object is (see NavWorld.h)
        Vec3 next;     // the agent's own position while not in the crowd
        Goal goal = Goal::None;
        Vec3 requested; // destination as asked for
        Vec3 target;    // ... and as found on the mesh
        NavPolyRef targetRef = 0;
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
    // Hands the agent's settings to the crowd (adding it at `at` when given).
    int applyParams(const Agent& a, const float* at);

    Agent* find(NavAgentId id);
    const Agent* find(NavAgentId id) const;
    // The module's agent as last read, when the agent is in the crowd.
    const recast::AgentState* crowdAgent(const Agent& a) const;
    void read(Agent& a);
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
    bool arrived(const Agent& a) const;

    NavWorldSettings settings;
    NavMesh mesh;
    int crowd = 0; // the module's crowd on `mesh`; freed first
    std::vector<Agent> agents;
    int agentCount = 0;
};

// Sum of the legs from `from` through the agent's corners.
float cornerDistance(const recast::AgentState& ag);

} // namespace sb
