/*
 * Keeps a fixed table of agent slots in step with a crowd built on the current mesh. Ids go
 * through find(), which turns stale ones into null; agents enter the crowd through place() and
 * leave it through unplace(). requestDestination() either hands the crowd a target or ends in
 * refuse(), and step() advances the crowd and then turns its target states into goals. The crowd
 * holds the live positions and refers to the mesh, so agents are taken out before the crowd is
 * dropped, and the crowd is dropped before the mesh is replaced.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"
#include "engine/nav/NavCommon.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorldImpl.h"

#include <algorithm>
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
    // Sized once and not resized again, so Agent pointers and the pointer arithmetic in slotOf()
    // stay valid for the world's lifetime.
    agents.resize(static_cast<size_t>(settings.maxAgents));
}

// Leaves crowd null for an empty mesh or a failed setup; the other methods take a null crowd to
// mean that agents cannot move.
void NavWorld::Impl::createCrowd() {
    crowd.reset();
    if (mesh.empty()) return;
    crowd = std::make_unique<NavCrowd>(mesh, settings);
    if (crowd->ok()) return;
    Log::error("navigation crowd could not be set up; agents stay put");
    crowd.reset();
}

NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) {
    if (!id.valid() || id.slot >= agents.size()) return nullptr;
    Agent& a = agents[id.slot];
    // A removed agent's slot has moved on a generation: after slot 3 is freed at generation 0, the
    // old id {3, 0} no longer matches the slot's 1.
    return a.used && a.generation == id.generation ? &a : nullptr;
}

const NavWorld::Impl::Agent* NavWorld::Impl::find(NavAgentId id) const { return const_cast<Impl*>(this)->find(id); }

void NavWorld::Impl::unplace(Agent& a) {
    if (inCrowd(a) >= 0) {
        // Read before remove(), since the crowd index means nothing for this agent afterwards.
        a.next = crowd->position(a.crowdIndex);
        if (a.settings.updatePosition) a.position = a.next;
        crowd->remove(a.crowdIndex);
    }
    a.crowdIndex = -1;
}

// `at` is taken by value because callers pass a.position itself, which unplace() may overwrite.
bool NavWorld::Impl::place(Agent& a, Vec3 at) {
    unplace(a);
    // Set before the checks below, so that an agent that cannot be placed still ends up at `at`
    // rather than at its old spot.
    a.next = at;
    if (a.settings.updatePosition) a.position = at;
    if (!a.enabled || !crowd) return false;
    Vec3 snapped;
    if (!crowd->nearest(at, settings.searchExtents, &snapped)) {
        if (!a.offMeshLogged)
            Log::warning("nav agent " + std::to_string(slotOf(a)) + " at " + describe(at) +
                         " is off the navigation mesh; it stays put");
        // Cleared only by a successful placement, so an agent moved about off the mesh by repeated
        // setPosition() calls warns once.
        a.offMeshLogged = true;
        return false;
    }
    a.crowdIndex = crowd->add(snapped, a.settings);
    if (a.crowdIndex < 0) return false;
    a.offMeshLogged = false;
    a.next = snapped;
    if (a.settings.updatePosition) a.position = snapped;
    return true;
}

void NavWorld::Impl::halt(Agent& a) {
    if (inCrowd(a) >= 0) crowd->resetMoveTarget(a.crowdIndex, true);
}

bool NavWorld::Impl::refuse(Agent& a, Vec3 target, const char* reason) {
    // Compared bit for bit so that the same bad (even NaN) target counts as the same.
    const bool same = a.refused && std::memcmp(&a.refusedTarget, &target, sizeof(Vec3)) == 0;
    // Reasons are string literals, so comparing their addresses is enough to tell whether the
    // cause has changed.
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

// The checks run from the general to the particular, so the logged reason names the actual cause:
// without a crowd walking() is false too, and would otherwise report an agent off the mesh.
bool NavWorld::Impl::requestDestination(Agent& a, Vec3 target) {
    if (!target.isFinite()) return refuse(a, target, "is not a finite point");
    if (!crowd) return refuse(a, target, "cannot be used without a navigation mesh");
    if (!a.enabled) return refuse(a, target, "was given to a disabled agent");
    if (!walking(a)) return refuse(a, target, "was given to an agent off the navigation mesh");
    Vec3 snapped;
    int island = -1;
    const NavPolyRef ref = crowd->nearest(target, settings.searchExtents, &snapped, &island);
    if (!ref) return refuse(a, target, "is off the navigation mesh");
    // Islands are known from the build, so an unreachable target is refused at
    // once rather than walked towards as far as the mesh allows.
    if (island != crowd->island(a.crowdIndex)) return refuse(a, target, "cannot be reached");
    if (!crowd->requestMoveTarget(a.crowdIndex, ref, snapped)) return refuse(a, target, "was refused by the crowd");
    // An accepted destination forgets the last refusal, so the same bad target warns again if it
    // is asked for later.
    a.refused = false;
    a.goal = Goal::Moving;
    // The raw point is kept beside the snapped one so that warp() can look it up and plan to it
    // afresh.
    a.requested = target;
    a.target = snapped;
    a.targetRef = ref;
    return true;
}

// --- NavWorld: the mesh ----------------------------------------------------

NavWorld::NavWorld(const NavWorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
NavWorld::~NavWorld() = default;

bool NavWorld::build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    setMesh(NavMeshBuilder::build(geometry, settings));
    return hasMesh();
}

void NavWorld::setMesh(NavMesh mesh) {
    Impl& w = *impl_;
    for (Impl::Agent& a : w.agents) {
        if (!a.used) continue;
        // Saves each agent's position out of the old crowd while that crowd still exists.
        w.unplace(a);
        a.goal = Impl::Goal::None;
    }
    w.crowd.reset();
    w.mesh = std::move(mesh);
    w.createCrowd();
    // Agents that were off the old mesh are tried as well, since the new one may reach them.
    for (Impl::Agent& a : w.agents)
        if (a.used && a.enabled) w.place(a, a.position);
}

const NavMesh& NavWorld::mesh() const { return impl_->mesh; }
// Tests the crowd rather than the mesh, so a mesh whose crowd could not be set up counts as none.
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
        // The generation survives the reset of the slot; starting again at 0 would make ids of
        // earlier agents valid once more.
        a.generation = generation;
        a.used = true;
        a.settings = sanitise(settings);
        a.position = a.next = position.isFinite() ? position : Vec3{};
        // The result is ignored: an agent off the mesh still gets a valid id and can be placed
        // later by warp() or setPosition().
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
    // Done before the position is used again, so that the agent is later enabled where the crowd
    // last had it.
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
    return a && impl_->walking(*a);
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
    if (impl_->inCrowd(*a) >= 0) impl_->crowd->setSettings(a->crowdIndex, clean);
}

void NavWorld::setSpeed(NavAgentId id, float speed) {
    // For a stale id this reads defaults, which setSettings() then discards.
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
    if (impl_->inCrowd(*a) >= 0) impl_->crowd->resetMoveTarget(a->crowdIndex, false);
}

bool NavWorld::warp(NavAgentId id, Vec3 position) {
    Impl::Agent* a = impl_->find(id);
    if (!a || !position.isFinite()) return false;
    a->position = position;
    // Nothing to place here: the agent takes the exact point, and the result only tells whether
    // the mesh is within reach of it.
    if (!a->enabled || !impl_->crowd) {
        a->next = position;
        Vec3 unused;
        return nearestPoint(position, unused);
    }
    const bool placed = impl_->place(*a, position);
    // Planning again may refuse the destination, for example from another island; the warp itself
    // still counts as a success.
    if (placed && a->goal != Impl::Goal::None) impl_->requestDestination(*a, a->requested);
    return placed;
}

void NavWorld::setPosition(NavAgentId id, Vec3 position) {
    Impl& w = *impl_;
    Impl::Agent* a = w.find(id);
    if (!a || !position.isFinite()) return;
    a->position = position;
    if (!w.walking(*a)) {
        // Not on the mesh yet: try again from the new spot.
        if (a->enabled && w.crowd) w.place(*a, position);
        else a->next = position;
        return;
    }
    w.crowd->follow(a->crowdIndex, position);
}

// --- NavWorld: stepping ----------------------------------------------------

void NavWorld::step(float dt) {
    Impl& w = *impl_;
    if (!w.crowd || !isFinite(dt) || dt <= 0) return;
    w.crowd->update(dt);
    for (Impl::Agent& a : w.agents) {
        if (!a.used || w.inCrowd(a) < 0) continue;
        if (a.goal == Impl::Goal::Moving) {
            // With a stoppingDistance of 0 the tolerance decides, as an agent seldom lands exactly
            // on its target.
            const float reach = std::max(a.settings.stoppingDistance, kArrivalTolerance);
            if (w.crowd->targetState(a.crowdIndex) == NavTargetState::Failed) {
                w.refuse(a, a.requested, "has no path");
            } else if (w.crowd->arrived(a.crowdIndex, a.targetRef, a.target, reach)) {
                // Halting drops the crowd's target but a.target stays, so destination() still
                // reports the point reached.
                w.halt(a);
                a.goal = Impl::Goal::Arrived;
            }
        }
    }
}

} // namespace sb
