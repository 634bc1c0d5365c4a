/*
 * Keeps a scene object and its agent in the NavSystem's world in step. prepareStep() pushes field
 * changes and outside moves into the world; finishStep() carries the agent's position and heading
 * back to the object. written_ holds the last position exchanged, which is how an outside move is
 * told from the agent's own. The requested destination is kept in wanted_ so that it can be sent
 * again after a mesh rebuild. While the agent is not in a world, queries fall back to the object's
 * position, zero or false.
 */
#include "engine/nav/NavAgent.h"

#include "engine/nav/NavSystem.h"

#include <cmath>

namespace sb {

SB_REGISTER(NavAgent, Behaviour) {
    t.field("speed", &NavAgent::speed, "top speed, units/s")
        .field("angularSpeed", &NavAgent::angularSpeed, "turning speed, degrees/s (updateRotation)")
        .field("acceleration", &NavAgent::acceleration, "units/s²")
        .field("stoppingDistance", &NavAgent::stoppingDistance, "stops this close to the destination, units")
        .field("radius", &NavAgent::radius, "kept clear of other agents, units")
        .field("height", &NavAgent::height, "units")
        .field("avoidance", &NavAgent::avoidance, "quality of steering around other agents")
        .field("updatePosition", &NavAgent::updatePosition, "the agent moves its object")
        .field("updateRotation", &NavAgent::updateRotation,
               "with updatePosition: turns the object towards its velocity");
}

namespace {

// angularSpeed and updateRotation are absent because finishStep() reads those fields directly.
bool sameSettings(const NavAgentSettings& a, const NavAgentSettings& b) {
    return a.radius == b.radius && a.height == b.height && a.speed == b.speed && a.acceleration == b.acceleration &&
           a.stoppingDistance == b.stoppingDistance && a.avoidance == b.avoidance &&
           a.updatePosition == b.updatePosition;
}

} // namespace

void NavAgent::onEnable() {
    if (NavSystem* s = findNavSystem(*this)) s->addAgent(*this);
}

void NavAgent::onDisable() {
    // The wish does not survive disabling, so a later mesh rebuild cannot revive it.
    hasWanted_ = false;
    if (system_) system_->removeAgent(*this);
}

NavAgent::~NavAgent() {
    if (system_) system_->removeAgent(*this);
}

void NavAgent::bindNav(NavSystem* system, NavAgentId id) {
    system_ = system;
    id_ = id;
    if (!system) return;
    // The world clamps bad values; keep what it took so that a field written
    // later is noticed as a change.
    applied_ = system->world().settings(id);
    // Taken as already seen, so the first prepareStep() does not mistake the starting place for an
    // outside move.
    written_ = transform().position();
}

bool NavAgent::inWorld() const { return system_ && system_->world().contains(id_); }

NavAgentSettings NavAgent::settings() const {
    NavAgentSettings s;
    s.radius = radius;
    s.height = height;
    s.speed = speed;
    s.acceleration = acceleration;
    s.stoppingDistance = stoppingDistance;
    s.avoidance = avoidance;
    s.updatePosition = updatePosition;
    return s;
}

bool NavAgent::setDestination(Vec3 target) {
    if (!inWorld()) return false;
    // Brings pending field changes and outside moves into the world before it is asked for a path.
    prepareStep();
    wanted_ = target;
    hasWanted_ = true;
    // Before the scene's first mesh exists the wish is kept for the build.
    if (!system_->hasMesh() && system_->meshStale()) return true;
    if (system_->world().setDestination(id_, target)) return true;
    // A refused target is forgotten, or meshRebuilt() would try it again. An accepted one stays
    // for that purpose.
    hasWanted_ = false;
    return false;
}

Vec3 NavAgent::destination() const {
    if (!inWorld()) return transform().position();
    // The world has no mesh to place a target on yet, so the raw request is the answer.
    if (hasWanted_ && !system_->hasMesh()) return wanted_;
    return system_->world().destination(id_);
}

void NavAgent::resetPath() {
    hasWanted_ = false;
    if (inWorld()) system_->world().resetPath(id_);
}

bool NavAgent::warp(Vec3 position) {
    if (!inWorld()) return false;
    prepareStep();
    NavWorld& w = system_->world();
    const bool placed = w.warp(id_, position);
    if (updatePosition) {
        const Vec3 at = w.position(id_);
        transform().setPosition(at);
        // With written_ equal to the new place, the next prepareStep() does not take the warp for
        // an outside move.
        written_ = at;
    }
    return placed;
}

// The object is not touched here. With updatePosition on, finishStep() brings it along, unless the
// object was moved meanwhile: prepareStep() then sends the object's position instead.
void NavAgent::setNextPosition(Vec3 position) {
    if (inWorld()) system_->world().setPosition(id_, position);
}

Vec3 NavAgent::nextPosition() const { return inWorld() ? system_->world().nextPosition(id_) : transform().position(); }

Vec3 NavAgent::velocity() const { return inWorld() ? system_->world().velocity(id_) : Vec3{}; }

Vec3 NavAgent::desiredVelocity() const { return inWorld() ? system_->world().desiredVelocity(id_) : Vec3{}; }

bool NavAgent::isOnNavMesh() const { return inWorld() && system_->world().onMesh(id_); }

float NavAgent::remainingDistance() const { return inWorld() ? system_->world().remainingDistance(id_) : 0.0f; }

bool NavAgent::pathPending() const {
    if (!inWorld()) return false;
    if (hasWanted_ && !system_->hasMesh() && system_->meshStale()) return true;
    return system_->world().pathPending(id_);
}

bool NavAgent::hasPath() const { return inWorld() && system_->world().hasPath(id_); }

// For an agent in a world this takes effect at once and leaves the clamped value in `speed`; a
// direct write to the field waits for the next prepareStep().
void NavAgent::setSpeed(float unitsPerSecond) {
    speed = unitsPerSecond;
    prepareStep();
}

void NavAgent::setUpdatePosition(bool on) {
    updatePosition = on;
    prepareStep();
}

void NavAgent::prepareStep() {
    if (!inWorld()) return;
    NavWorld& w = system_->world();
    const NavAgentSettings wanted = settings();
    if (!sameSettings(wanted, applied_)) {
        // Switched back on: the object jumps to the agent, not the agent to the object.
        if (wanted.updatePosition && !applied_.updatePosition) written_ = transform().position();
        w.setSettings(id_, wanted);
        applied_ = w.settings(id_);
        // Clamped values are written back so that the fields tell what is used.
        radius = applied_.radius;
        height = applied_.height;
        speed = applied_.speed;
        acceleration = applied_.acceleration;
        stoppingDistance = applied_.stoppingDistance;
    }
    if (!applied_.updatePosition) return;
    const Vec3 at = transform().position();
    if (!(at == written_)) {
        // Someone else moved the object: the agent follows it along the mesh.
        w.setPosition(id_, at);
        // If the world settles the agent elsewhere, finishStep() sees the difference and moves the
        // object there.
        written_ = at;
    }
}

void NavAgent::finishStep(float dt) {
    if (!inWorld() || !applied_.updatePosition) return;
    const NavWorld& w = system_->world();
    SceneTransform& t = transform();
    const Vec3 at = w.position(id_);
    if (!(at == written_)) {
        t.setPosition(at);
        written_ = at;
    }
    // Written as !(x > 0) so that NaN also skips the turn.
    if (!updateRotation || !(angularSpeed > 0)) return;
    const Vec3 v = w.velocity(id_);
    // Height is dropped so that a climb does not tilt the object. Below 0.001 units/s, whose
    // square is 1e-6, there is no usable direction and the old facing stays.
    const Vec3 flat{v.x, 0, v.z};
    if (flat.sqrLength() < 1e-6f) return;
    const Quat current = t.rotation();
    const Quat facing = Quat::lookRotation(flat.normalized(), Vec3::up());
    if (Quat::angle(current, facing) < 1e-3f) return;
    // At 120 degrees/s a 0.1 s step allows a turn of 12 degrees.
    t.setRotation(Quat::rotateTowards(current, facing, angularSpeed * dt));
}

// Sends the kept destination again for the new mesh; a refusal drops it until setDestination() is
// called anew.
void NavAgent::meshRebuilt() {
    if (!inWorld()) return;
    if (hasWanted_ && !system_->world().setDestination(id_, wanted_)) hasWanted_ = false;
}

} // namespace sb
