// The bookkeeping behind a NavWorld: agent slots, their goals and refusals,
// over the back end's crowd (NavCrowd). Seen only by the sources of engine/nav.
#pragma once

#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavWorld.h"

#include <memory>
#include <vector>

namespace sb {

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
        NavPolyRef targetRef = 0;
        bool offMeshLogged = false;
        // The last refused destination, so that asking again does not log again.
        bool refused = false;
        Vec3 refusedTarget;
        const char* refusedReason = nullptr;
    };

    explicit Impl(const NavWorldSettings& settings);

    void createCrowd();

    Agent* find(NavAgentId id);
    const Agent* find(NavAgentId id) const;
    // The crowd index of an agent that is in the crowd, else -1.
    int inCrowd(const Agent& a) const { return crowd && a.crowdIndex >= 0 ? a.crowdIndex : -1; }
    bool walking(const Agent& a) const { return inCrowd(a) >= 0 && crowd->walking(a.crowdIndex); }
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

    NavWorldSettings settings;
    NavMesh mesh;
    std::unique_ptr<NavCrowd> crowd; // on `mesh`; dropped first
    std::vector<Agent> agents;
    int agentCount = 0;
};

} // namespace sb
