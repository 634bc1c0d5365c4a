// What a NavWorld's agents report between steps.
#include "engine/nav/NavWorld.h"

#include "engine/nav/NavWorldImpl.h"

namespace sb {

namespace {
// The states in which the crowd has a target but no finished path yet.
bool searching(NavTargetState s) {
    return s == NavTargetState::Requesting || s == NavTargetState::WaitingForQueue ||
           s == NavTargetState::WaitingForPath;
}
} // namespace

Vec3 NavWorld::position(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const int i = impl_->inCrowd(*a);
    // With updates on, the crowd's position is the current one and a->position may be older; with
    // them off, the caller's last report counts.
    return i >= 0 && a->settings.updatePosition ? impl_->crowd->position(i) : a->position;
}

Vec3 NavWorld::nextPosition(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    const int i = impl_->inCrowd(*a);
    return i >= 0 ? impl_->crowd->position(i) : a->next;
}

Vec3 NavWorld::velocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const int i = a ? impl_->inCrowd(*a) : -1;
    return i >= 0 ? impl_->crowd->velocity(i) : Vec3{};
}

Vec3 NavWorld::desiredVelocity(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    // A stale id and an agent outside the crowd both become -1, so one test covers the two.
    const int i = a ? impl_->inCrowd(*a) : -1;
    return i >= 0 ? impl_->crowd->desiredVelocity(i) : Vec3{};
}

Vec3 NavWorld::destination(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    if (!a) return {};
    // An arrived agent keeps its goal, so this stays at the mesh point it reached.
    return a->goal == Impl::Goal::None ? nextPosition(id) : a->target;
}

bool NavWorld::pathPending(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const int i = a ? impl_->inCrowd(*a) : -1;
    return i >= 0 && a->goal == Impl::Goal::Moving && searching(impl_->crowd->targetState(i));
}

bool NavWorld::hasPath(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const int i = a ? impl_->inCrowd(*a) : -1;
    if (i < 0 || a->goal != Impl::Goal::Moving) return false;
    const NavTargetState s = impl_->crowd->targetState(i);
    // The two waiting states count here as well as in pathPending(), so both can be true at once;
    // Requesting counts only there.
    return s == NavTargetState::Valid || s == NavTargetState::WaitingForQueue || s == NavTargetState::WaitingForPath;
}

float NavWorld::remainingDistance(NavAgentId id) const {
    const Impl::Agent* a = impl_->find(id);
    const int i = a ? impl_->inCrowd(*a) : -1;
    // A null `a` has already given i = -1, so the goal is read only for a live agent.
    if (i < 0 || a->goal == Impl::Goal::None) return 0;
    const NavCrowd& crowd = *impl_->crowd;
    // Arrival has dropped the crowd's target and a fresh request has no path yet, so the straight
    // line is used: an agent halted 1.5 units short reads 1.5.
    if (a->goal == Impl::Goal::Arrived || crowd.targetState(i) == NavTargetState::Requesting)
        return Vec3::distance(crowd.position(i), a->target);
    return crowd.remainingDistance(i, a->target);
}

} // namespace sb
