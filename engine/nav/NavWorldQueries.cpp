// What a NavWorld's agents report between steps.
#include "engine/nav/NavWorld.h"

#include "engine/nav/NavWorldImpl.h"

#include <DetourCommon.h>

namespace sb {

namespace {
Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

bool searching(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
} // namespace

Vec3 NavWorld::position(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const dtCrowdAgent* ag = impl_->crowdAgent(*a);
    return ag && a->settings.updatePosition ? toVec3(ag->npos) : a->position;
}

Vec3 NavWorld::nextPosition(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const dtCrowdAgent* ag = impl_->crowdAgent(*a);
    return ag ? toVec3(ag->npos) : a->next;
}

Vec3 NavWorld::velocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const dtCrowdAgent* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag ? toVec3(ag->vel) : Vec3{};
}

Vec3 NavWorld::desiredVelocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const dtCrowdAgent* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag ? toVec3(ag->dvel) : Vec3{};
}

Vec3 NavWorld::destination(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    return a->goal == Impl::Goal::None ? nextPosition(id) : a->target;
}

bool NavWorld::pathPending(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const dtCrowdAgent* ag = a ? impl_->crowdAgent(*a) : nullptr;
    return ag && a->goal == Impl::Goal::Moving && searching(*ag);
}

bool NavWorld::hasPath(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const dtCrowdAgent* ag = a ? impl_->crowdAgent(*a) : nullptr;
    if (!ag || a->goal != Impl::Goal::Moving) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavWorld::remainingDistance(NavAgentId id) const {
    const Impl& w = *impl_;
    const Impl::Agent* a = w.find(id);
    const dtCrowdAgent* ag = a ? w.crowdAgent(*a) : nullptr;
    if (!ag || a->goal == Impl::Goal::None) return 0;
    const float target[3] = {a->target.x, a->target.y, a->target.z};
    if (a->goal == Impl::Goal::Arrived || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING)
        return dtVdist(ag->npos, target);

    // Walk the corridor's corners; whatever it does not cover yet (a path
    // still being planned, or more corners than the scratch holds) counts as
    // a straight line.
    const dtPathCorridor& corridor = ag->corridor;
    int count = 0;
    const dtStatus status = w.mesh.impl()->query->findStraightPath(ag->npos, corridor.getTarget(), corridor.getPath(),
                                                                   corridor.getPathCount(), w.straightPath.data(),
                                                                   nullptr, nullptr, &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return dtVdist(ag->npos, target);
    float length = 0;
    for (int i = 1; i < count; ++i) length += dtVdist(&w.straightPath[(i - 1) * 3], &w.straightPath[i * 3]);
    return length + dtVdist(&w.straightPath[(count - 1) * 3], target);
}

} // namespace sb
