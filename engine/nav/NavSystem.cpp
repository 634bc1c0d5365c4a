/*
 * Keeps one NavWorld in step with the scene: gathers sources into geometry, gets a mesh from it
 * and drives the registered agents. A background load fills prepared_ on the loading thread;
 * activation then runs rebuild, which takes that result if it still matches and builds otherwise.
 * Later source changes merely set stale_, and the next physics step rebuilds once however many
 * there were.
 */
#include "engine/nav/NavSystem.h"

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshSource.h"

#include <algorithm>
#include <utility>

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

void NavSystem::setBuildSettings(const NavBuildSettings& settings) {
    std::lock_guard lock(preparedMutex_);
    buildSettings_ = settings;
}

bool NavSystem::gatherSources(Scene& scene, NavGeometry& geometry, bool& anySource) const {
    anySource = false;
    bool usable = true;
    scene.forEachObject(
        [&](SceneObject& o) {
            for (const auto& b : o.behaviours()) {
                auto* s = dynamic_cast<NavMeshSource*>(b.get());
                if (!s || !s->isEnabledAndVisible() || s->isBeingDestroyed()) continue;
                anySource = true;
                usable = usable && s->usable();
                // An unusable source is skipped instead of passed to addTo, which would log and
                // set reported_ from the loading thread.
                if (s->usable()) s->addTo(geometry);
            }
        },
        false);
    return usable;
}

void NavSystem::scenePrepared(Scene& scene) {
    Prepared p;
    p.scene = &scene;
    bool anySource = false;
    // A source that would be reported, or none at all: activation does as before.
    if (!gatherSources(scene, p.geometry, anySource) || !anySource || p.geometry.empty()) return;
    {
        std::lock_guard lock(preparedMutex_);
        // Copied so that the build below runs without holding the lock.
        p.settings = buildSettings_;
    }
    p.mesh = NavMeshBuilder::buildSilently(p.geometry, p.settings, p.error);
    std::lock_guard lock(preparedMutex_);
    prepared_ = std::move(p);
}

void NavSystem::sceneActivated(Scene& scene) {
    // Components enabled before this system was added join now.
    scene.forEachObject(
        [&](SceneObject& o) {
            if (!o.isVisible()) return;
            for (NavAgent* a : o.getComponents<NavAgent>())
                if (a->isEnabledAndVisible() && a->enableCalled() && !a->id().valid()) addAgent(*a);
        },
        false);
    rebuild(scene);
}

void NavSystem::sceneUnloading(Scene&) {
    world_.setMesh(NavMesh{});
    // Otherwise the next step could rebuild for a change in the scene that is leaving. prepared_
    // is kept, as it may hold the mesh of the scene about to activate.
    stale_ = false;
}

bool NavSystem::rebuild(Scene& scene) {
    stale_ = false;
    ++buildCount_;
    NavGeometry geometry;
    bool anySource = false;
    for (NavMeshSource* s : scene.findObjectsOfType<NavMeshSource>()) {
        if (!s->isEnabledAndVisible() || s->isBeingDestroyed()) continue;
        anySource = true;
        s->addTo(geometry);
    }
    Prepared ahead;
    {
        std::lock_guard lock(preparedMutex_);
        // Moved out, so a prepared mesh serves one rebuild at most; one made for another scene
        // stays in place.
        if (prepared_.scene == &scene) ahead = std::exchange(prepared_, Prepared{});
    }
    bool ok = true;
    // The geometry gathered just now is compared with the prepared one, so a source moved or
    // switched off since then leads to a normal build.
    if (ahead.scene && anySource && ahead.geometry == geometry && ahead.settings == buildSettings_) {
        // Built on the loading thread from these very sources: the same mesh and the same log line.
        ++preparedUsed_;
        NavMeshBuilder::report(ahead.mesh, ahead.error);
        ok = ahead.error.empty();
        world_.setMesh(std::move(ahead.mesh));
    } else if (!anySource || geometry.empty()) {
        if (anySource) Log::error("navigation: the sources of scene \"" + scene.name() + "\" hold no usable shape");
        world_.setMesh(NavMesh{});
        // A scene without sources counts as success, sources without a usable shape as failure.
        ok = !anySource;
    } else {
        ok = world_.build(geometry, buildSettings_);
    }
    // Comes after the mesh is in place, since setMesh drops destinations and the agents have to
    // ask again.
    for (NavAgent* a : agents_) a->meshRebuilt();
    return ok;
}

void NavSystem::physicsStep(float dt) {
    if (stale_) {
        // With no active scene stale_ stays set and the rebuild waits for a later step.
        if (Scene* s = engine_.activeScene()) rebuild(*s);
    }
    // Separate passes: every agent is prepared before the crowd moves, and none is finished until
    // the whole crowd has stepped.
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
    // Unbound last, because agent.id() is still needed for the removal above.
    agent.bindNav(nullptr, {});
}

} // namespace sb
