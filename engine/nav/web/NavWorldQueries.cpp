// What a NavWorld's agents report between steps, read from the copy of the
// module's agents taken after every change.
#include "engine/nav/NavWorld.h"

#include "engine/nav/web/NavWorldImpl.h"

namespace sb {

namespace {
Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

bool searching(const recast::AgentState& ag) {
    return ag.targetState == recast::kTargetRequesting || ag.targetState == recast::kTargetWaitingForQueue ||
           ag.targetState == recast::kTargetWaitingForPath;
}
} // namespace

Vec3 NavWorld::position(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const recast::AgentState* ag = impl_->crowdAgent(*a);
    return ag && a->settings.updatePosition ? toVec3(ag->npos) : a->position;
}

Vec3 NavWorld::nextPosition(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const recast::AgentState* ag = impl_->crowdAgent(*a);
    return ag ? toVec3(ag->npos) : a->next;
}

Vec3 NavWorld::velocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const recast::AgentState* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag ? toVec3(ag->vel) : Vec3{};
}

Vec3 NavWorld::desiredVelocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const recast::AgentState* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag ? toVec3(ag->dvel) : Vec3{};
}

Vec3 NavWorld::destination(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    return a->goal == Impl::Goal::None ? nextPosition(id) : a->target;
}

bool NavWorld::pathPending(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const recast::AgentState* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag && a->goal == Impl::Goal::Moving && searching(*ag);
}

bool NavWorld::hasPath(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const recast::AgentState* ag = a ? impl_->crowdAgent(*a) : nullptr;
    if (!ag || a->goal != Impl::Goal::Moving) return false;
    return ag->targetState == recast::kTargetValid || ag->targetState == recast::kTargetWaitingForQueue ||
           ag->targetState == recast::kTargetWaitingForPath;
}

float NavWorld::remainingDistance(NavAgentId id) const {
    const Impl& w = *impl_;
    const Impl::Agent* a = w.find(id);
    const recast::AgentState* ag = a ? w.crowdAgent(*a) : nullptr;
    if (!ag || a->goal == Impl::Goal::None) return 0;
    const Vec3 at = toVec3(ag->npos);
    const float straight = Vec3::distance(at, a->target);
    if (a->goal == Impl::Goal::Arrived || ag->targetState == recast::kTargetRequesting) return straight;

    // The crowd's few corners cover the whole way once the path's end is
    // among them; before that the way is measured afresh from the polygon the
    // agent stands on (its corridor is not to be had). Whatever cannot be
    // measured counts as a straight line.
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & recast::kStraightPathEnd))
        return cornerDistance(*ag) + Vec3::distance(toVec3(&ag->cornerVerts[(ag->ncorners - 1) * 3]), a->target);
    const NavMesh::Impl& m = *w.mesh.impl();
    const NavPolyRef from = m.nearestPoly(at, w.settings.searchExtents, nullptr);
    const float start[3] = {at.x, at.y, at.z};
    const float end[3] = {a->target.x, a->target.y, a->target.z};
    const float length = from ? recast::pathLength(m.handle, from, start, a->targetRef, end) : -1.0f;
    return length >= 0 ? length : straight;
}

} // namespace sb
