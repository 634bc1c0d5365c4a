// Navigation as a part of the frame: the scene's navigation mesh, built from
// its NavMeshSource objects, and the NavAgent components stepped on it. The app
// (or a test) owns it and adds it with engine.addSystem(&nav); the components
// find it with engine().system<NavSystem>().
//
// The mesh is built when a scene is activated, from every active and enabled
// NavMeshSource in it. A source enabled, disabled or given a new mesh after
// that marks the mesh stale, and it is built again at the start of the next
// physics step (moving a source's object does not: call rebuild()). A scene
// with no source has no mesh and logs nothing.
//
// Each physics step, after the behaviours' physics-step calls:
//   1. a stale mesh is rebuilt; agents stay where they are and ask again for
//      the destination they had;
//   2. changed agent settings are applied, and an agent whose object was moved
//      by someone else (updatePosition on) follows it along the mesh;
//   3. the crowd steps;
//   4. agents with updatePosition on move their objects there and turn them
//      towards their velocity.
#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavTypes.h"
#include "engine/nav/NavWorld.h"

#include <mutex>
#include <string>
#include <vector>

namespace sb {

class NavAgent;
class NavMeshSource;

class NavSystem : public EngineSystem {
public:
    explicit NavSystem(Engine& engine, const NavWorldSettings& settings = {});
    // Leaves the engine: destroy it before the engine (after Engine::shutdown()).
    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    // On the loading thread: the mesh of a scene loaded in the background, built
    // ahead so that its activation builds nothing when its sources are unchanged.
    void scenePrepared(Scene& scene) override;
    void sceneActivated(Scene& scene) override;
    void sceneUnloading(Scene& scene) override;
    void physicsStep(float dt) override;

    Engine& engine() const { return engine_; }
    NavWorld& world() { return world_; }
    const NavWorld& world() const { return world_; }

    // How the mesh is cut; used by the next build.
    void setBuildSettings(const NavBuildSettings& settings);
    const NavBuildSettings& buildSettings() const { return buildSettings_; }

    // Builds the mesh now from the sources in `scene`; false when there were
    // sources but no mesh could be made (the build logged why). Agents are
    // placed on the new mesh and ask again for their destinations.
    bool rebuild(Scene& scene);
    bool hasMesh() const { return world_.hasMesh(); }
    // A source changed since the last build; the next physics step builds again.
    bool meshStale() const { return stale_; }
    // How many builds ran (for checks that a mesh is not rebuilt needlessly).
    int buildCount() const { return buildCount_; }
    // How many of those took a mesh built ahead on the loading thread.
    int preparedBuildsUsed() const { return preparedUsed_; }

    // --- component side ---------------------------------------------------------------
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    void sourceChanged() { stale_ = true; }
    int registeredAgentCount() const { return int(agents_.size()); }

private:
    Engine& engine_;
    NavWorld world_;
    NavBuildSettings buildSettings_;
    std::vector<NavAgent*> agents_;
    bool stale_ = false;
    int buildCount_ = 0;
    int preparedUsed_ = 0;
    // The latest mesh built ahead, with what it was built from.
    struct Prepared {
        const Scene* scene = nullptr;
        NavGeometry geometry;
        NavBuildSettings settings;
        NavMesh mesh;
        std::string error;
    };
    std::mutex preparedMutex_; // guards prepared_ and buildSettings_ against the loading thread
    Prepared prepared_;
    bool gatherSources(Scene& scene, NavGeometry& geometry, bool& anySource) const;
};

// The navigation system of the engine `b` runs in, or nullptr.
NavSystem* findNavSystem(const Behaviour& b);

} // namespace sb
