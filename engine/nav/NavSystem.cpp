#include "engine/nav/NavSystem.h"

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSource.h"

#include <algorithm>

namespace sb {

NavSystem::NavSystem(Engine& engine, const NavWorldSettings& settings) : engine_(engine), world_(settings) {}

NavSystem::~NavSystem() {
    engine_.removeSystem(this);
    // Agents outliving the system must not call back into it.
    for (NavAgent* a : agents_) a->bindNav(nullptr, {});
}

NavSystem* findNavSystem(const Behaviour& b) {
    const SceneObject& o = b.object();
    Scene* s = o.scene();
    if (!s || !s->hasEngine() || o.isTemplate()) return nullptr;
    return s->engine().system<NavSystem>();
}

void NavSystem::sceneActivated(Scene& scene) {
    // Components enabled before this system was added join now.
    scene.forEachObject(
        [&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (NavAgent* a : o.getComponents<NavAgent>())
                if (a->isActiveAndEnabled() && a->enableCalled() && !a->id().valid()) addAgent(*a);
        },
        false);
    rebuild(scene);
}

void NavSystem::sceneUnloading(Scene&) {
    world_.setMesh(NavMesh{});
    stale_ = false;
}

bool NavSystem::rebuild(Scene& scene) {
    stale_ = false;
    ++buildCount_;
    NavGeometry geometry;
    bool anySource = false;
    for (NavMeshSource* s : scene.findObjectsOfType<NavMeshSource>()) {
        if (!s->isActiveAndEnabled() || s->isBeingDestroyed()) continue;
        anySource = true;
        s->addTo(geometry);
    }
    bool ok = true;
    if (!anySource || geometry.empty()) {
        if (anySource) Log::error("navigation: the sources of scene \"" + scene.name() + "\" hold no usable shape");
        world_.setMesh(NavMesh{});
        ok = !anySource;
    } else {
        ok = world_.build(geometry, buildSettings_);
    }
    for (NavAgent* a : agents_) a->meshRebuilt();
    return ok;
}

void NavSystem::physicsStep(float dt) {
    if (stale_) {
        if (Scene* s = engine_.activeScene()) rebuild(*s);
    }
    for (NavAgent* a : agents_) a->prepareStep();
    world_.step(dt);
    for (NavAgent* a : agents_) a->finishStep(dt);
}

void NavSystem::addAgent(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    NavAgentId id = world_.addAgent(agent.transform().position(), agent.settings());
    if (!id.valid()) return; // the world said why
    agents_.push_back(&agent);
    agent.bindNav(this, id);
}

void NavSystem::removeAgent(NavAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it == agents_.end()) return;
    agents_.erase(it);
    world_.removeAgent(agent.id());
    agent.bindNav(nullptr, {});
}

} // namespace sb
