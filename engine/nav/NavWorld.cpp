#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"
#include "engine/nav/NavCommon.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorldImpl.h"

#include <DetourCommon.h>

#include <cstdio>
#include <cstring>

namespace sb {

using nav::describe;
using nav::finiteAtLeast;
using nav::sanitise;

// --- Impl: placement and destinations --------------------------------------

NavWorld::Impl::Impl(const NavWorldSettings& s) : settings(s) {
    if (settings.maxAgents < 1) settings.maxAgents = 1;
    if (!finiteAtLeast(settings.maxAgentRadius, 0.01f)) settings.maxAgentRadius = NavWorldSettings{}.maxAgentRadius;
    if (!settings.searchExtents.isFinite()) settings.searchExtents = NavWorldSettings{}.searchExtents;
    agents.resize(static_cast<size_t>(settings.maxAgents));
    straightPath.resize(kMaxStraightPath * 3);
}

NavWorld::Impl::~Impl() { destroyCrowd(); }

void NavWorld::Impl::destroyCrowd() {
    dtFreeCrowd(crowd);
    crowd = nullptr;
}

void NavWorld::Impl::createCrowd() {
    destroyCrowd();
    if (mesh.empty()) return;
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(settings.maxAgents, settings.maxAgentRadius, mesh.impl()->mesh)) {
        Log::error("navigation crowd could not be set up; agents stay put");
        destroyCrowd();
        return;
    }
    // Steering sample patterns from coarse to fine, one per avoidance level.
    static constexpr unsigned char divs[] = {5, 5, 7, 7};
    static constexpr unsigned char rings[] = {2, 2, 2, 3};
    static constexpr unsigned char depth[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
}

dtCrowdAgentParams NavWorld::Impl::crowdParams(const NavAgentSettings& s) const {
    dtCrowdAgentParams p{};
    p.radius = s.radius;
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    p.maxSpeed = s.speed;
    p.collisionQueryRange = s.radius * 12.0f;
    p.pathOptimizationRange = s.radius * 30.0f;
    p.separationWeight = s.avoidance == NavAvoidance::None ? 0.0f : 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (s.avoidance != NavAvoidance::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(s.avoidance) - 1);
    }
    return p;
}

NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) {
    if (!id.valid() || id.slot >= agents.size()) return nullptr;
    Agent& a = agents[id.slot];
    return a.used && a.generation == id.generation ? &a : nullptr;
}

const NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) const { return const_cast<Impl*>(this)->find(id); }

const dtCrowdAgent* NavWorld::Impl::crowdAgent(const Agent& a) const {
    return a.crowdIndex >= 0 && crowd ? crowd->getAgent(a.crowdIndex) : nullptr;
}

dtCrowdAgent* NavWorld::Impl::crowdAgent(const Agent& a) {
    return a.crowdIndex >= 0 && crowd ? crowd->getEditableAgent(a.crowdIndex) : nullptr;
}

void NavWorld::Impl::unplace(Agent& a) {
    if (const dtCrowdAgent* ag = crowdAgent(a)) {
        a.next = {ag->npos[0], ag->npos[1], ag->npos[2]};
        if (a.settings.updatePosition) a.position = a.next;
        crowd->removeAgent(a.crowdIndex);
    }
    a.crowdIndex = -1;
}

bool NavWorld::Impl::place(Agent& a, Vec3 at) {
    unplace(a);
    a.next = at;
    if (a.settings.updatePosition) a.position = at;
    if (!a.enabled || !crowd) return false;
    Vec3 snapped;
    if (!mesh.impl()->nearestPoly(at, settings.searchExtents, &snapped)) {
        if (!a.offMeshLogged)
            Log::warning("nav agent " + std::to_string(slotOf(a)) + " at " + describe(at) +
                         " is off the navigation mesh; it stays put");
        a.offMeshLogged = true;
        return false;
    }
    const dtCrowdAgentParams params = crowdParams(a.settings);
    const float pos[3] = {snapped.x, snapped.y, snapped.z};
    a.crowdIndex = crowd->addAgent(pos, &params);
    if (a.crowdIndex < 0) return false;
    a.offMeshLogged = false;
    a.next = snapped;
    if (a.settings.updatePosition) a.position = snapped;
    return true;
}

void NavWorld::Impl::halt(Agent& a) {
    if (dtCrowdAgent* ag = crowdAgent(a)) {
        crowd->resetMoveTarget(a.crowdIndex);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
}

bool NavWorld::Impl::refuse(Agent& a, Vec3 target, const char* reason) {
    // Compared bit for bit so that the same bad (even NaN) target counts as the same.
    const bool same = a.refused && std::memcmp(&a.refusedTarget, &target, sizeof(Vec3)) == 0;
    if (!same || a.refusedReason != reason)
        Log::warning("nav agent " + std::to_string(slotOf(a)) + ": destination " + describe(target) + " " + reason +
                     "; the agent stays where it is");
    a.refused = true;
    a.refusedTarget = target;
    a.refusedReason = reason;
    a.goal = Goal::None;
    halt(a);
    return false;
}

bool NavWorld::Impl::requestDestination(Agent& a, Vec3 target) {
    if (!target.isFinite()) return refuse(a, target, "is not a finite point");
    if (!crowd) return refuse(a, target, "cannot be used without a navigation mesh");
    if (!a.enabled) return refuse(a, target, "was given to a disabled agent");
    const dtCrowdAgent* ag = crowdAgent(a);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING)
        return refuse(a, target, "was given to an agent off the navigation mesh");
    Vec3 snapped;
    const NavMesh::Impl& m = *mesh.impl();
    const dtPolyRef ref = m.nearestPoly(target, settings.searchExtents, &snapped);
    if (!ref) return refuse(a, target, "is off the navigation mesh");
    // Islands are known from the build, so an unreachable target is refused at
    // once rather than walked towards as far as the mesh allows.
    if (m.islandOf(ref) != m.islandOf(ag->corridor.getFirstPoly())) return refuse(a, target, "cannot be reached");
    const float pos[3] = {snapped.x, snapped.y, snapped.z};
    if (!crowd->requestMoveTarget(a.crowdIndex, ref, pos)) return refuse(a, target, "was refused by the crowd");
    a.refused = false;
    a.goal = Goal::Moving;
    a.requested = target;
    a.target = snapped;
    a.targetRef = ref;
    return true;
}

float NavWorld::Impl::cornerDistance(const dtCrowdAgent& ag) const {
    float length = 0;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        length += dtVdist(from, &ag.cornerVerts[i * 3]);
        from = &ag.cornerVerts[i * 3];
    }
    return length;
}

bool NavWorld::Impl::arrived(const Agent& a, const dtCrowdAgent& ag) const {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.corridor.getLastPoly() != a.targetRef) return false;
    if (ag.ncorners == 0) return true;
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    return cornerDistance(ag) <= std::max(a.settings.stoppingDistance, kArrivalTolerance);
}

// --- NavWorld: the mesh ----------------------------------------------------

NavWorld::NavWorld(const NavWorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
NavWorld::~NavWorld() = default;

bool NavWorld::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    setMesh(NavMeshBuilder::build(geometry, settings));
    return hasMesh();
}

void NavWorld::setMesh(NavMesh mesh) {
    Impl& w = *impl_;
    for (Impl::Agent& a : w.agents) {
        if (!a.used) continue;
        w.unplace(a);
        a.goal = Impl::Goal::None;
    }
    w.destroyCrowd();
    w.mesh = std::move(mesh);
    w.createCrowd();
    for (Impl::Agent& a : w.agents)
        if (a.used && a.enabled) w.place(a, a.position);
}

const NavMesh& NavWorld::mesh() const { return impl_->mesh; }
bool NavWorld::hasMesh() const { return impl_->crowd != nullptr; }

bool NavWorld::nearestPoint(Vec3 point, Vec3& onMesh) const {
    return impl_->mesh.nearestPoint(point, impl_->settings.searchExtents, onMesh);
}

// --- NavWorld: agents ------------------------------------------------------

NavAgentId NavWorld::addAgent(Vec3 position, const NavAgentSettings& settings) {
    Impl& w = *impl_;
    for (uint32_t slot = 0; slot < w.agents.size(); ++slot) {
        Impl::Agent& a = w.agents[slot];
        if (a.used) continue;
        const uint32_t generation = a.generation;
        a = Impl::Agent{};
        a.generation = generation;
        a.used = true;
        a.settings = sanitise(settings);
        a.position = a.next = position.isFinite() ? position : Vec3{};
        w.place(a, a.position);
        ++w.agentCount;
        return {slot, generation};
    }
    Log::error("navigation world is full (" + std::to_string(w.agents.size()) + " agents); agent not added");
    return {};
}

bool NavWorld::removeAgent(NavAgentId id) {
    Impl::Agent* a = impl_->find(id);
    if (!a) return false;
    impl_->unplace(*a);
    a->used = false;
    ++a->generation;
    --impl_->agentCount;
    return true;
}

bool NavWorld::contains(NavAgentId id) const { return impl_->find(id) != nullptr; }
int NavWorld::agentCount() const { return impl_->agentCount; }

void NavWorld::setEnabled(NavAgentId id, bool enabled) {
    Impl::Agent* a = impl_->find(id);
    if (!a || a->enabled == enabled) return;
    if (!enabled) impl_->unplace(*a);
    a->enabled = enabled;
    a->goal = Impl::Goal::None;
    if (enabled) impl_->place(*a, a->position);
}

bool NavWorld::enabled(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a && a->enabled;
}

bool NavWorld::onMesh(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const dtCrowdAgent* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

NavAgentSettings NavWorld::settings(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    return a ? a->settings : NavAgentSettings{};
}

void NavWorld::setSettings(NavAgentId id, const NavAgentSettings& settings) {
    Impl::Agent* a = impl_->find(id);
    if (!a) return;
    const NavAgentSettings clean = sanitise(settings);
    // Turning position updates off leaves the object where the agent had it.
    if (a->settings.updatePosition && !clean.updatePosition) a->position = nextPosition(id);
    a->settings = clean;
    if (a->crowdIndex >= 0) {
        const dtCrowdAgentParams params = impl_->crowdParams(clean);
        impl_->crowd->updateAgentParameters(a->crowdIndex, &params);
    }
}

void NavWorld::setSpeed(NavAgentId id, float speed) {
    NavAgentSettings s = settings(id);
    s.speed = speed;
    setSettings(id, s);
}

void NavWorld::setUpdatePosition(NavAgentId id, bool updatePosition) {
    NavAgentSettings s = settings(id);
    s.updatePosition = updatePosition;
    setSettings(id, s);
}

bool NavWorld::setDestination(NavAgentId id, Vec3 target) {
    Impl::Agent* a = impl_->find(id);
    return a && impl_->requestDestination(*a, target);
}

void NavWorld::resetPath(NavAgentId id) {
    Impl::Agent* a = impl_->find(id);
    if (!a) return;
    a->goal = Impl::Goal::None;
    if (a->crowdIndex >= 0) impl_->crowd->resetMoveTarget(a->crowdIndex);
}

bool NavWorld::warp(NavAgentId id, Vec3 position) {
    Impl::Agent* a = impl_->find(id);
    if (!a || !position.isFinite()) return false;
    a->position = position;
    if (!a->enabled || !impl_->crowd) {
        a->next = position;
        Vec3 unused;
        return nearestPoint(position, unused);
    }
    const bool placed = impl_->place(*a, position);
    if (placed && a->goal != Impl::Goal::None) impl_->requestDestination(*a, a->requested);
    return placed;
}

void NavWorld::setPosition(NavAgentId id, Vec3 position) {
    Impl& w = *impl_;
    Impl::Agent* a = w.find(id);
    if (!a || !position.isFinite()) return;
    a->position = position;
    dtCrowdAgent* ag = w.crowdAgent(*a);
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        // Not on the mesh yet: try again from the new spot.
        if (a->enabled && w.crowd) w.place(*a, position);
        else a->next = position;
        return;
    }
    const float pos[3] = {position.x, position.y, position.z};
    ag->corridor.movePosition(pos, w.mesh.impl()->query, &w.mesh.impl()->filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
}

// --- NavWorld: stepping ----------------------------------------------------

void NavWorld::step(float dt) {
    Impl& w = *impl_;
    if (!w.crowd || !isFinite(dt) || dt <= 0) return;
    w.crowd->update(dt, nullptr);
    for (Impl::Agent& a : w.agents) {
        const dtCrowdAgent* ag = w.crowdAgent(a);
        if (!a.used || !ag) continue;
        if (a.goal == Impl::Goal::Moving) {
            if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
                w.refuse(a, a.requested, "has no path");
            } else if (w.arrived(a, *ag)) {
                w.halt(a);
                a.goal = Impl::Goal::Arrived;
            }
        }
    }
}

} // namespace sb
