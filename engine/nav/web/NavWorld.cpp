// The browser's NavWorld: the same agent bookkeeping as the desktop's, with
// the crowd inside the navigation module. The module has no calls into an
// agent's path corridor, so three things are worked out from what it does
// have (nearest polygon, move along the surface, the agent's corners):
//   - the polygon an agent stands on is the one nearest its position;
//   - an agent has arrived when its last corner is the path's end and that
//     end is the destination itself (a path cut short ends elsewhere);
//   - a position written back slides along the surface from where the agent
//     was, and the crowd's own corridor follows on its next update.
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"
#include "engine/nav/NavCommon.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/web/NavWorldImpl.h"

#include <algorithm>
#include <cstring>

namespace sb {

using nav::describe;
using nav::finiteAtLeast;
using nav::sanitise;

namespace {
Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }
} // namespace

// Adds up the legs from the agent through its corners: from (0,0,0) by (3,0,0) to (3,0,4) gives 3
// + 4 = 7. The crowd hands over at most four corners, so on a long path this is not the whole way
// left. With no corners the result is 0.
float cornerDistance(const recast::AgentState& ag) {
    float length = 0;
    Vec3 from = toVec3(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        const Vec3 corner = toVec3(&ag.cornerVerts[i * 3]);
        length += Vec3::distance(from, corner);
        from = corner;
    }
    return length;
}

// --- Impl: placement and destinations --------------------------------------

NavWorld::Impl::Impl(const NavWorldSettings& s) : settings(s) {
    // Unusable settings are replaced rather than refused, so the world can always be constructed
    // with at least one slot.
    if (settings.maxAgents < 1) settings.maxAgents = 1;
    if (!finiteAtLeast(settings.maxAgentRadius, 0.01f)) settings.maxAgentRadius = NavWorldSettings{}.maxAgentRadius;
    if (!settings.searchExtents.isFinite()) settings.searchExtents = NavWorldSettings{}.searchExtents;
    // The slots get their full number here and addAgent() only reuses them, so pointers from
    // find() stay valid while agents come and go.
    agents.resize(static_cast<size_t>(settings.maxAgents));
}

// Members are destroyed after this body has run, so the crowd is freed before the mesh it walks
// on.
NavWorld::Impl::~Impl() { destroyCrowd(); }

void NavWorld::Impl::destroyCrowd() {
    if (crowd) recast::freeCrowd(crowd);
    // Clearing the handle makes a second call harmless and lets crowdAgent() report that nobody is
    // placed.
    crowd = 0;
}

// Indices from the old crowd mean nothing in the new one, so agents must be unplaced before this
// call and placed again after it, as setMesh() does. An empty mesh leaves no crowd at all.
void NavWorld::Impl::createCrowd() {
    destroyCrowd();
    if (mesh.empty()) return;
    // Steering sample patterns from coarse to fine, one per avoidance level
    // (divisions, rings, depth).
    static constexpr float patterns[] = {5, 2, 1, 5, 2, 2, 7, 2, 3, 7, 3, 3};
    crowd = recast::createCrowd(mesh.impl()->handle, settings.maxAgents, settings.maxAgentRadius, patterns, 4, 0.5f);
    if (!crowd) Log::error("navigation crowd could not be set up; agents stay put");
}

// Serves both adding and updating so that the two cannot drift apart: with a position it adds the
// agent and returns its new index, negative on failure; with null it updates the agent already at
// crowdIndex.
int NavWorld::Impl::applyParams(const Agent& a, const float* at) {
    const NavAgentSettings& s = a.settings;
    // The order is fixed by addAgent() in NavRecast.h. The two ranges grow with the agent: a
    // radius of 0.5 gives 6 and 15. Without avoidance the separation weight is 0.
    const float params[] = {s.radius,
                            s.height,
                            s.acceleration,
                            s.speed,
                            s.radius * 12.0f,
                            s.radius * 30.0f,
                            s.avoidance == NavAvoidance::None ? 0.0f : 2.0f};
    int flags = recast::kAnticipateTurns | recast::kOptimizeVis | recast::kOptimizeTopo;
    int type = 0;
    if (s.avoidance != NavAvoidance::None) {
        flags |= recast::kObstacleAvoidance | recast::kSeparation;
        // Types count from 0, as the patterns in createCrowd() do, so avoidance value 1 selects
        // type 0 and value 4 type 3.
        type = static_cast<int>(s.avoidance) - 1;
    }
    if (at) return recast::addAgent(crowd, at, params, flags, type);
    recast::updateAgent(crowd, a.crowdIndex, params, flags, type);
    return a.crowdIndex;
}

// An id matches only while its generation does. After removal of the agent with slot 3 and
// generation 5 the slot moves on to 6, so the old id finds nothing even once the slot is in use
// again.
NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) {
    if (!id.valid() || id.slot >= agents.size()) return nullptr;
    Agent& a = agents[id.slot];
    return a.used && a.generation == id.generation ? &a : nullptr;
}

const NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) const { return const_cast<Impl*>(this)->find(id); }

// Gives the copy made by the last read(), not live module data, so code that changes a crowd agent
// must call read() before relying on this. Null means the agent is not placed.
const recast::AgentState* NavWorld::Impl::crowdAgent(const Agent& a) const {
    return a.crowdIndex >= 0 && crowd ? &a.crowd : nullptr;
}

void NavWorld::Impl::read(Agent& a) {
    if (a.crowdIndex >= 0 && crowd) recast::readAgent(crowd, a.crowdIndex, &a.crowd);
}

// Takes the agent out of the crowd but keeps where it stood, which setMesh() and setEnabled() rely
// on to place it again. Calling it for an unplaced agent changes nothing.
void NavWorld::Impl::unplace(Agent& a) {
    if (const recast::AgentState* ag = crowdAgent(a)) {
        a.next = toVec3(ag->npos);
        if (a.settings.updatePosition) a.position = a.next;
        recast::removeAgent(crowd, a.crowdIndex);
    }
    a.crowdIndex = -1;
}

// Puts the agent into the crowd at the mesh point nearest to at. On failure it stays known at the
// unsnapped position without a crowd index, and a later setPosition() or warp() can try again.
bool NavWorld::Impl::place(Agent& a, Vec3 at) {
    // This must come first: it writes the old crowd position into next and position, which the new
    // spot then replaces.
    unplace(a);
    a.next = at;
    if (a.settings.updatePosition) a.position = at;
    // A crowd exists only while the mesh has polygons, so beyond this check mesh.impl() can be
    // dereferenced.
    if (!a.enabled || !crowd) return false;
    Vec3 snapped;
    if (!mesh.impl()->nearestPoly(at, settings.searchExtents, &snapped)) {
        // setPosition() retries on each call while the agent is off the mesh; the flag keeps that
        // to one warning until a placement succeeds.
        if (!a.offMeshLogged)
            Log::warning("nav agent " + std::to_string(slotOf(a)) + " at " + describe(at) +
                         " is off the navigation mesh; it stays put");
        a.offMeshLogged = true;
        return false;
    }
    const float pos[3] = {snapped.x, snapped.y, snapped.z};
    a.crowdIndex = applyParams(a, pos);
    if (a.crowdIndex < 0) return false;
    // The copy may still describe an earlier placement, and crowdAgent() hands it out from now on.
    read(a);
    a.offMeshLogged = false;
    a.next = snapped;
    if (a.settings.updatePosition) a.position = snapped;
    return true;
}

// Leaves goal alone; the callers set it, to None in refuse() and to Arrived in step().
void NavWorld::Impl::halt(Agent& a) {
    if (!crowdAgent(a)) return;
    recast::resetTarget(crowd, a.crowdIndex, true);
    read(a);
}

// Returns false in every case, so that requestDestination() can pass it straight on. A refusal
// also cancels a walk already under way: the goal is dropped and the agent halted.
bool NavWorld::Impl::refuse(Agent& a, Vec3 target, const char* reason) {
    // Compared bit for bit so that the same bad (even NaN) target counts as the same.
    const bool same = a.refused && std::memcmp(&a.refusedTarget, &target, sizeof(Vec3)) == 0;
    // Asking again for the same bad target with the same reason logs nothing more; an accepted
    // destination clears refused, and the next refusal is logged again.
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

// Replaces the current destination or refuses the new one. The order of the checks matters: the
// crowd test covers the mesh access further down, and the agent must be walking before its
// position is looked up.
bool NavWorld::Impl::requestDestination(Agent& a, Vec3 target) {
    if (!target.isFinite()) return refuse(a, target, "is not a finite point");
    if (!crowd) return refuse(a, target, "cannot be used without a navigation mesh");
    if (!a.enabled) return refuse(a, target, "was given to a disabled agent");
    const recast::AgentState* ag = crowdAgent(a);
    if (!ag || ag->state != recast::kAgentWalking)
        return refuse(a, target, "was given to an agent off the navigation mesh");
    Vec3 snapped;
    const NavMesh::Impl& m = *mesh.impl();
    int targetIsland = -1, agentIsland = -1;
    const NavPolyRef ref = m.nearestPoly(target, settings.searchExtents, &snapped, &targetIsland);
    if (!ref) return refuse(a, target, "is off the navigation mesh");
    // Islands are known from the build, so an unreachable target is refused at
    // once rather than walked towards as far as the mesh allows.
    m.nearestPoly(toVec3(ag->npos), settings.searchExtents, nullptr, &agentIsland);
    if (targetIsland != agentIsland) return refuse(a, target, "cannot be reached");
    const float pos[3] = {snapped.x, snapped.y, snapped.z};
    if (!recast::moveTarget(crowd, a.crowdIndex, ref, pos)) return refuse(a, target, "was refused by the crowd");
    // Without this the copy would show the previous target until the next step().
    read(a);
    a.refused = false;
    a.goal = Goal::Moving;
    // Both points are kept: requested is the caller's own, which warp() asks for again, while
    // target is the snapped one that arrived() measures against.
    a.requested = target;
    a.target = snapped;
    a.targetRef = ref;
    return true;
}

// Tests the target, then the path's end, then the distance. A stoppingDistance of 0 still leaves
// kArrivalTolerance as reach, since an agent seldom stops exactly on a point.
bool NavWorld::Impl::arrived(const Agent& a) const {
    const recast::AgentState& ag = a.crowd;
    // Until the crowd has a valid path to this very polygon, the corners may belong to an earlier
    // target.
    if (ag.targetState != recast::kTargetValid || ag.targetRef != a.targetRef) return false;
    const float reach = std::max(a.settings.stoppingDistance, kArrivalTolerance);
    if (ag.ncorners == 0) return Vec3::distance(toVec3(ag.npos), a.target) <= reach;
    // If the last corner is only a bend, its distance says nothing about the destination.
    if (!(ag.cornerFlags[ag.ncorners - 1] & recast::kStraightPathEnd)) return false;
    const Vec3 end = toVec3(&ag.cornerVerts[(ag.ncorners - 1) * 3]);
    // The end is held to the tolerance alone, so a large stoppingDistance cannot make a path that
    // was cut short count as arrival.
    return Vec3::distance(end, a.target) <= kArrivalTolerance && cornerDistance(ag) <= reach;
}

// --- NavWorld: the mesh ----------------------------------------------------

NavWorld::NavWorld(const NavWorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
NavWorld::~NavWorld() = default;

// An empty result replaces the current mesh as well, leaving the agents unplaced.
bool NavWorld::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    setMesh(NavMeshBuilder::build(geometry, settings));
    return hasMesh();
}

// The old crowd is needed to save the agents' positions and must be freed before the assignment
// releases its mesh. Placing needs the new crowd, hence the second loop. Destinations are dropped,
// as their polygon references belong to the old mesh.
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
// Asks for the crowd, so a mesh whose crowd could not be set up counts as none.
bool NavWorld::hasMesh() const { return impl_->crowd != 0; }

bool NavWorld::nearestPoint(Vec3 point, Vec3& onMesh) const {
    return impl_->mesh.nearestPoint(point, impl_->settings.searchExtents, onMesh);
}

// --- NavWorld: agents ------------------------------------------------------

NavAgentId NavWorld::addAgent(Vec3 position, const NavAgentSettings& settings) {
    // Takes the first free slot. An agent that cannot be placed still gets a valid id and keeps
    // its slot.
    Impl& w = *impl_;
    for (uint32_t slot = 0; slot < w.agents.size(); ++slot) {
        Impl::Agent& a = w.agents[slot];
        if (a.used) continue;
        // The generation must survive the reset, or ids of the slot's earlier agents would match
        // again.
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
    // Set between the two calls because place() turns disabled agents away.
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
    const recast::AgentState* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag && ag->state == recast::kAgentWalking;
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
    // Stored before applyParams(), which reads them from the agent; an unplaced agent takes them
    // along at its next placement.
    a->settings = clean;
    if (a->crowdIndex >= 0) impl_->applyParams(*a, nullptr);
}

void NavWorld::setSpeed(NavAgentId id, float speed) {
    // For an unknown id this changes a set of defaults that setSettings() then drops.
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
    if (a->crowdIndex < 0) return;
    recast::resetTarget(impl_->crowd, a->crowdIndex, false);
    impl_->read(*a);
}

bool NavWorld::warp(NavAgentId id, Vec3 position) {
    Impl::Agent* a = impl_->find(id);
    if (!a || !position.isFinite()) return false;
    a->position = position;
    // With nothing to place, the point is stored unsnapped and the result only tells whether the
    // mesh has a point near it.
    if (!a->enabled || !impl_->crowd) {
        a->next = position;
        Vec3 unused;
        return nearestPoint(position, unused);
    }
    const bool placed = impl_->place(*a, position);
    // Placing removed the old crowd agent along with its target, so the destination is requested
    // anew. A refusal there clears the goal but does not change the result.
    if (placed && a->goal != Impl::Goal::None) impl_->requestDestination(*a, a->requested);
    return placed;
}

void NavWorld::setPosition(NavAgentId id, Vec3 position) {
    Impl& w = *impl_;
    Impl::Agent* a = w.find(id);
    if (!a || !position.isFinite()) return;
    a->position = position;
    const recast::AgentState* ag = w.crowdAgent(*a);
    if (!ag || ag->state != recast::kAgentWalking) {
        // Not on the mesh yet: try again from the new spot.
        if (a->enabled && w.crowd) w.place(*a, position);
        else a->next = position;
        return;
    }
    const NavMesh::Impl& m = *w.mesh.impl();
    // The slide starts from the crowd's position, not the caller's, so a position beyond a wall
    // moves the crowd agent only as far as the surface allows, while a->position keeps the value
    // given.
    const NavPolyRef from = m.nearestPoly(toVec3(ag->npos), w.settings.searchExtents, nullptr);
    const float to[3] = {position.x, position.y, position.z};
    float slid[3];
    if (!from || !recast::slide(m.handle, from, ag->npos, to, slid)) return;
    recast::setAgentPosition(w.crowd, a->crowdIndex, slid);
    w.read(*a);
}

// --- NavWorld: stepping ----------------------------------------------------

void NavWorld::step(float dt) {
    Impl& w = *impl_;
    if (!w.crowd || !isFinite(dt) || dt <= 0) return;
    // The crowd moves all agents first; the loop then refreshes each copy before judging its goal,
    // as arrived() reads only the copy.
    recast::update(w.crowd, dt);
    for (Impl::Agent& a : w.agents) {
        if (!a.used || !w.crowdAgent(a)) continue;
        w.read(a);
        if (a.goal == Impl::Goal::Moving) {
            // A failed path is reported through refuse(), which also ends the Moving goal, so it
            // is handled once.
            if (a.crowd.targetState == recast::kTargetFailed) {
                w.refuse(a, a.requested, "has no path");
            } else if (w.arrived(a)) {
                w.halt(a);
                a.goal = Impl::Goal::Arrived;
            }
        }
    }
}

} // namespace sb
