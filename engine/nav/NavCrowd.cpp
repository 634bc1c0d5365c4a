// The desktop's crowd: Detour's, on the mesh's Detour data.
#include "engine/nav/NavCrowd.h"

#include "engine/nav/NavCommon.h"
#include "engine/nav/NavMeshImpl.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <vector>

namespace sb {

namespace {

// Corners looked at when measuring the path still to walk.
constexpr int kMaxStraightPath = 256;

// targetState() casts Detour's number straight to NavTargetState, so a renumbered state has to
// stop the build here instead of being read as another one.
static_assert(int(NavTargetState::Failed) == DT_CROWDAGENT_TARGET_FAILED &&
                  int(NavTargetState::Valid) == DT_CROWDAGENT_TARGET_VALID &&
                  int(NavTargetState::WaitingForPath) == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH &&
                  int(NavTargetState::Velocity) == DT_CROWDAGENT_TARGET_VELOCITY,
              "NavTargetState follows Detour's move request states");
static_assert(kNavCrowdAnticipateTurns == DT_CROWD_ANTICIPATE_TURNS &&
                  kNavCrowdObstacleAvoidance == DT_CROWD_OBSTACLE_AVOIDANCE &&
                  kNavCrowdSeparation == DT_CROWD_SEPARATION && kNavCrowdOptimizeVis == DT_CROWD_OPTIMIZE_VIS &&
                  kNavCrowdOptimizeTopo == DT_CROWD_OPTIMIZE_TOPO,
              "the crowd flags are Detour's");

// nearest() and requestMoveTarget() pass references between the two types without a cast. With
// Detour's 64-bit references they would silently lose their upper half.
static_assert(sizeof(dtPolyRef) == sizeof(NavPolyRef), "polygon references are 32 bits");

Vec3 toVec3(const float* v) { return {v[0], v[1], v[2]}; }

// The braces zero every field not set below, so an agent keeps query filter type 0 and a null user
// pointer.
dtCrowdAgentParams toDetour(const NavAgentSettings& s) {
    const NavCrowdParams c = navCrowdParams(s);
    dtCrowdAgentParams p{};
    p.radius = c.radius;
    p.height = c.height;
    p.maxAcceleration = c.maxAcceleration;
    p.maxSpeed = c.maxSpeed;
    p.collisionQueryRange = c.collisionQueryRange;
    p.pathOptimizationRange = c.pathOptimizationRange;
    p.separationWeight = c.separationWeight;
    p.updateFlags = c.updateFlags;
    p.obstacleAvoidanceType = c.obstacleAvoidanceType;
    return p;
}

// Sums the legs from the agent through the corners Detour currently keeps for it. That list is
// short, so the sum is the whole way to the goal only when its last corner is flagged as the
// path's end; arrived() checks this first.
float cornerDistance(const dtCrowdAgent& ag) {
    float length = 0;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        length += dtVdist(from, &ag.cornerVerts[i * 3]);
        from = &ag.cornerVerts[i * 3];
    }
    return length;
}

} // namespace

struct NavCrowd::Impl {
    explicit Impl(const NavMesh::Impl& m) : mesh(m) {}
    ~Impl() { dtFreeCrowd(crowd); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    const dtCrowdAgent& agent(int i) const { return *crowd->getAgent(i); }

    const NavMesh::Impl& mesh;
    dtCrowd* crowd = nullptr;
    // remainingDistance() is const yet writes here, so two threads must not call it on the same
    // crowd at once.
    mutable std::vector<float> straightPath = std::vector<float>(kMaxStraightPath * 3); // scratch
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavWorldSettings& settings)
    : impl_(std::make_unique<Impl>(*mesh.impl())) {
    dtCrowd* crowd = dtAllocCrowd();
    // On failure impl_->crowd stays null and ok() reports it. Apart from nearest(), which asks
    // only the mesh, the agent methods use the crowd unchecked, so ok() has to be tested before
    // them.
    if (!crowd || !crowd->init(settings.maxAgents, settings.maxAgentRadius, impl_->mesh.mesh)) {
        dtFreeCrowd(crowd);
        return;
    }
    impl_->crowd = crowd;
    for (int i = 0; i < 4; ++i) {
        // Slot 0 is itself rewritten in the first pass. Later copies still work because the four
        // fields changed there are set again each time: slot 1 copies 5, 2, 1 and ends up as 5, 2,
        // 2.
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = kNavAvoidanceVelocityBias;
        p.adaptiveDivs = kNavAvoidancePatterns[i].divisions;
        p.adaptiveRings = kNavAvoidancePatterns[i].rings;
        p.adaptiveDepth = kNavAvoidancePatterns[i].depth;
        crowd->setObstacleAvoidanceParams(i, &p);
    }
}

NavCrowd::~NavCrowd() = default;
bool NavCrowd::ok() const { return impl_->crowd != nullptr; }

NavPolyRef NavCrowd::nearest(Vec3 point, Vec3 extents, Vec3* onMesh, int* island) const {
    return impl_->mesh.nearestPoly(point, extents, onMesh, island);
}

int NavCrowd::add(Vec3 at, const NavAgentSettings& settings) {
    const dtCrowdAgentParams params = toDetour(settings);
    const float pos[3] = {at.x, at.y, at.z};
    return impl_->crowd->addAgent(pos, &params);
}

void NavCrowd::remove(int index) { impl_->crowd->removeAgent(index); }

void NavCrowd::setSettings(int index, const NavAgentSettings& settings) {
    const dtCrowdAgentParams params = toDetour(settings);
    impl_->crowd->updateAgentParameters(index, &params);
}

bool NavCrowd::requestMoveTarget(int index, NavPolyRef ref, Vec3 at) {
    const float pos[3] = {at.x, at.y, at.z};
    return impl_->crowd->requestMoveTarget(index, ref, pos);
}

void NavCrowd::resetMoveTarget(int index, bool stop) {
    impl_->crowd->resetMoveTarget(index);
    if (!stop) return;
    // Dropping the target alone leaves the agent its speed, which it then sheds within its
    // acceleration limit. Clearing the actual, the avoidance-adjusted and the desired velocity
    // halts it now, and velocity() and desiredVelocity() read zero even before the next update.
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(index);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
}

void NavCrowd::update(float dt) { impl_->crowd->update(dt, nullptr); }

Vec3 NavCrowd::position(int index) const { return toVec3(impl_->agent(index).npos); }
Vec3 NavCrowd::velocity(int index) const { return toVec3(impl_->agent(index).vel); }
Vec3 NavCrowd::desiredVelocity(int index) const { return toVec3(impl_->agent(index).dvel); }
bool NavCrowd::walking(int index) const { return impl_->agent(index).state == DT_CROWDAGENT_STATE_WALKING; }
NavTargetState NavCrowd::targetState(int index) const {
    return static_cast<NavTargetState>(impl_->agent(index).targetState);
}

// The corridor's first polygon is the one under the agent. An agent off the mesh has reference 0
// there, which gives island -1.
int NavCrowd::island(int index) const { return impl_->mesh.islandOf(impl_->agent(index).corridor.getFirstPoly()); }

bool NavCrowd::arrived(int index, NavPolyRef targetRef, Vec3, float reach) const {
    const dtCrowdAgent& ag = impl_->agent(index);
    // A path still being planned, or a partial one that ends on another polygon, never counts as
    // arrival, however close the agent is to that end.
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.corridor.getLastPoly() != targetRef) return false;
    // Detour prunes corners the agent practically touches, so on a complete path an empty list is
    // taken as standing on its end.
    if (ag.ncorners == 0) return true;
    // Without the end flag the list stops short of the goal, and its length would understate the
    // distance. With it, legs of 1.5 and 0.4 give 1.9, which is arrival for a reach of 2.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    return cornerDistance(ag) <= reach;
}

float NavCrowd::remainingDistance(int index, Vec3 target) const {
    // Walk the corridor's corners; whatever it does not cover yet (a path
    // still being planned, or more corners than the scratch holds) counts as
    // a straight line.
    const dtCrowdAgent& ag = impl_->agent(index);
    const dtPathCorridor& corridor = ag.corridor;
    const float end[3] = {target.x, target.y, target.z};
    float* straight = impl_->straightPath.data();
    int count = 0;
    const dtStatus status =
        impl_->mesh.query->findStraightPath(ag.npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                            straight, nullptr, nullptr, &count, kMaxStraightPath);
    if (dtStatusFailed(status) || count == 0) return dtVdist(ag.npos, end);
    float length = 0;
    for (int i = 1; i < count; ++i) length += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    // The last leg closes the gap between the path's end and the target, and is 0 when they
    // coincide. Points (0, 0, 0), (3, 0, 0), (3, 0, 4) with a target at (3, 0, 6) give 3 + 4 + 2 =
    // 9.
    return length + dtVdist(&straight[(count - 1) * 3], end);
}

void NavCrowd::follow(int index, Vec3 position) {
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(index);
    const float pos[3] = {position.x, position.y, position.z};
    ag->corridor.movePosition(pos, impl_->mesh.query, &impl_->mesh.filter);
    // The corridor stops where the surface walk ended, which may be short of `position`. The
    // agent's own position has to be copied from it, or the two would disagree and position()
    // would still return the old place.
    dtVcopy(ag->npos, ag->corridor.getPos());
}

} // namespace sb
