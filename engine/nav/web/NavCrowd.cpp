// The browser's crowd: the navigation module's. Its agents are read back
// into `states` after every call that moves or re-plans them, so that the
// queries between steps are plain reads.
//
// The module has no calls into an agent's path corridor, so three things are
// worked out from what it does have (nearest polygon, move along the surface,
// path and straight path, the agent's corners):
//   - the polygon an agent stands on is the one nearest its position;
//   - an agent has arrived when its last corner is the path's end and that
//     end is the destination itself (a path cut short ends elsewhere);
//   - the way still to go is the corners' when the path's end is among them,
//     else a path searched afresh from where the agent stands;
//   - a position written back slides along the surface from where the agent
//     was, and the crowd's own corridor follows on its next update.
#include "engine/nav/NavCrowd.h"

#include "engine/nav/NavCommon.h"
#include "engine/nav/web/NavMeshImpl.h"
#include "engine/nav/web/NavRecast.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace sb {

namespace {

Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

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

Vec3 lastCorner(const recast::AgentState& ag) { return toVec3(&ag.cornerVerts[(ag.ncorners - 1) * 3]); }

bool endsPath(const recast::AgentState& ag) {
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & recast::kStraightPathEnd);
}

} // namespace

struct NavCrowd::Impl {
    Impl(const NavMesh::Impl& m, const NavWorldSettings& s)
        : mesh(m), extents(s.searchExtents), states(size_t(s.maxAgents)), active(size_t(s.maxAgents), false) {}
    ~Impl() {
        if (crowd) recast::freeCrowd(crowd);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void read(int index) { recast::readAgent(crowd, index, &states[size_t(index)]); }
    const recast::AgentState& agent(int index) const { return states[size_t(index)]; }
    void params(const NavAgentSettings& s, float (&values)[7], int& flags, int& type) const {
        const NavCrowdParams c = navCrowdParams(s);
        const float v[7] = {
            c.radius,          c.height, c.maxAcceleration, c.maxSpeed, c.collisionQueryRange, c.pathOptimizationRange,
            c.separationWeight};
        std::copy(std::begin(v), std::end(v), std::begin(values));
        flags = c.updateFlags;
        type = c.obstacleAvoidanceType;
    }

    const NavMesh::Impl& mesh;
    Vec3 extents; // where to look for the polygon under an agent
    int crowd = 0;
    std::vector<recast::AgentState> states; // by crowd index
    std::vector<bool> active;
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavWorldSettings& settings)
    : impl_(std::make_unique<Impl>(*mesh.impl(), settings)) {
    float patterns[std::size(kNavAvoidancePatterns) * 3];
    for (size_t i = 0; i < std::size(kNavAvoidancePatterns); ++i) {
        patterns[i * 3] = kNavAvoidancePatterns[i].divisions;
        patterns[i * 3 + 1] = kNavAvoidancePatterns[i].rings;
        patterns[i * 3 + 2] = kNavAvoidancePatterns[i].depth;
    }
    impl_->crowd = recast::createCrowd(impl_->mesh.handle, settings.maxAgents, settings.maxAgentRadius, patterns,
                                       int(std::size(kNavAvoidancePatterns)), kNavAvoidanceVelocityBias);
}

NavCrowd::~NavCrowd() = default;
bool NavCrowd::ok() const { return impl_->crowd != 0; }

NavPolyRef NavCrowd::nearest(Vec3 point, Vec3 extents, Vec3* onMesh, int* island) const {
    return impl_->mesh.nearestPoly(point, extents, onMesh, island);
}

int NavCrowd::add(Vec3 at, const NavAgentSettings& settings) {
    float values[7];
    int flags = 0, type = 0;
    impl_->params(settings, values, flags, type);
    const float pos[3] = {at.x, at.y, at.z};
    const int index = recast::addAgent(impl_->crowd, pos, values, flags, type);
    if (index < 0 || size_t(index) >= impl_->states.size()) return -1;
    impl_->active[size_t(index)] = true;
    impl_->read(index);
    return index;
}

void NavCrowd::remove(int index) {
    recast::removeAgent(impl_->crowd, index);
    impl_->active[size_t(index)] = false;
}

void NavCrowd::setSettings(int index, const NavAgentSettings& settings) {
    float values[7];
    int flags = 0, type = 0;
    impl_->params(settings, values, flags, type);
    recast::updateAgent(impl_->crowd, index, values, flags, type);
}

bool NavCrowd::requestMoveTarget(int index, NavPolyRef ref, Vec3 at) {
    const float pos[3] = {at.x, at.y, at.z};
    const bool accepted = recast::moveTarget(impl_->crowd, index, ref, pos);
    impl_->read(index);
    return accepted;
}

void NavCrowd::resetMoveTarget(int index, bool stop) {
    recast::resetTarget(impl_->crowd, index, stop);
    impl_->read(index);
}

void NavCrowd::update(float dt) {
    recast::update(impl_->crowd, dt);
    for (size_t i = 0; i < impl_->active.size(); ++i)
        if (impl_->active[i]) impl_->read(int(i));
}

Vec3 NavCrowd::position(int index) const { return toVec3(impl_->agent(index).npos); }
Vec3 NavCrowd::velocity(int index) const { return toVec3(impl_->agent(index).vel); }
Vec3 NavCrowd::desiredVelocity(int index) const { return toVec3(impl_->agent(index).dvel); }
bool NavCrowd::walking(int index) const { return impl_->agent(index).state == recast::kAgentWalking; }
NavTargetState NavCrowd::targetState(int index) const {
    return static_cast<NavTargetState>(impl_->agent(index).targetState);
}

int NavCrowd::island(int index) const {
    int island = -1;
    impl_->mesh.nearestPoly(position(index), impl_->extents, nullptr, &island);
    return island;
}

bool NavCrowd::arrived(int index, NavPolyRef targetRef, Vec3 target, float reach) const {
    const recast::AgentState& ag = impl_->agent(index);
    if (ag.targetState != recast::kTargetValid || ag.targetRef != targetRef) return false;
    if (ag.ncorners == 0) return Vec3::distance(toVec3(ag.npos), target) <= reach;
    if (!endsPath(ag)) return false;
    return Vec3::distance(lastCorner(ag), target) <= kArrivalTolerance && cornerDistance(ag) <= reach;
}

float NavCrowd::remainingDistance(int index, Vec3 target) const {
    const recast::AgentState& ag = impl_->agent(index);
    if (endsPath(ag)) return cornerDistance(ag) + Vec3::distance(lastCorner(ag), target);
    const Vec3 at = toVec3(ag.npos);
    const NavPolyRef from = impl_->mesh.nearestPoly(at, impl_->extents, nullptr);
    const float end[3] = {target.x, target.y, target.z};
    const float length = from ? recast::pathLength(impl_->mesh.handle, from, ag.npos, ag.targetRef, end) : -1.0f;
    return length >= 0 ? length : Vec3::distance(at, target);
}

void NavCrowd::follow(int index, Vec3 position) {
    const recast::AgentState& ag = impl_->agent(index);
    const NavPolyRef from = impl_->mesh.nearestPoly(toVec3(ag.npos), impl_->extents, nullptr);
    const float to[3] = {position.x, position.y, position.z};
    float slid[3];
    if (!from || !recast::slide(impl_->mesh.handle, from, ag.npos, to, slid)) return;
    recast::setAgentPosition(impl_->crowd, index, slid);
    impl_->read(index);
}

} // namespace sb
