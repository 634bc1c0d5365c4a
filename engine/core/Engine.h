// The engine: time, input, random numbers, preferences, the build list and
// scene loading, the scheduler, and the frame in the order every behaviour
// relies on:
//   1 scene activation   2 input sampled   3 first-frame calls
//   4 physics steps (physics-step calls, the physics engine's step, contact calls)
//   5 pointer presses    6 per-frame calls  7 sequences and delayed calls
//   8 late per-frame calls   9 drawing, then the GUI pass   10 end-of-frame waits
//   11 deferred destroys, then a requested scene change.
#pragma once

#include "engine/core/Input.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/SaveWriter.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sb {

class Engine;

// A back end or service that takes part in the frame (physics, drawing, sound...).
// Every call has a default that does nothing.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // On the background load's worker thread, once a scene has been read and
    // checked and before anything else sees it: work that activation would
    // otherwise do on the main thread (a navigation mesh). It may read only that
    // scene and the system's own state (guarded), and must not log; activation
    // checks that what it prepared still fits.
    virtual void scenePrepared(Scene&) {}
    // After a scene's objects are created and their creation calls ran.
    virtual void sceneActivated(Scene&) {}
    // Before a scene's objects are torn down.
    virtual void sceneUnloading(Scene&) {}
    // Frame step 4, once per fixed step after the behaviours' physics-step calls:
    // step the world by `dt`, then deliver contact and trigger calls.
    virtual void physicsStep(float) {}
    // Frame step 5.
    virtual void pointerPhase() {}
    // Frame step 9: drawing, then the immediate-mode GUI pass.
    virtual void draw(Scene&) {}
    // After the frame's destroys (step 11).
    virtual void frameEnd() {}
};

struct EngineConfig {
    std::string dataDir = "data";
    std::string saveDir; // "" keeps preferences and queues in memory
    bool headless = true;
    int screenWidth = 1080;
    int screenHeight = 1920;
    uint64_t seed = 1;
    std::string platform = "desktop";
    // Keys a save from before the checksum may hold, and those it must hold (the
    // game's); empty takes any (PreferencesStore::expectOldForm).
    std::vector<std::string> oldSaveKeys, oldSaveRequiredKeys;
};

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
};

// State of a background scene load shared with its handle.
struct SceneLoadJob;

class SceneLoadHandle {
public:
    SceneLoadHandle() = default;
    explicit SceneLoadHandle(std::shared_ptr<SceneLoadJob> j) : job_(std::move(j)) {}
    bool valid() const { return job_ != nullptr; }
    // 0..0.9 while reading; holds at 0.9 until activation is allowed; 1 once active.
    float progress() const;
    bool isDone() const;
    // The scene was read and refused; it will never activate.
    bool failed() const;
    bool allowSceneActivation() const;
    void setAllowSceneActivation(bool allow);
    int buildIndex() const;

private:
    std::shared_ptr<SceneLoadJob> job_;
};

struct BuildEntry {
    std::string path; // inside the data folder, e.g. "scenes/Loader.json"
    std::string name;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    // Different for every engine made in this process (tests make many): lets game
    // code that keeps a note across a scene change tell its own engine's from another's.
    uint64_t serial() const { return serial_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    PreferencesStore& prefs() { return prefs_; }
    // The one writer of the save folder (preferences, the analytics queue).
    SaveWriter& saves() { return saves_; }
    Scheduler& scheduler() { return scheduler_; }
    PhysicsSettings& physics() { return physics_; }
    Vec2 screenSize() const { return {float(config_.screenWidth), float(config_.screenHeight)}; }
    void setScreenSize(int w, int h);

    // --- build list and scenes ---------------------------------------------------
    // Reads `data/build.json`; false (with log lines) when it is unusable.
    bool loadBuildList();
    void setBuildList(std::vector<BuildEntry> entries);
    const std::vector<BuildEntry>& buildList() const { return build_; }
    int sceneCount() const { return int(build_.size()); }
    Scene* activeScene() const { return active_.get(); }
    // Loads synchronously, replacing the active scene at the end of this frame.
    // Discards a held background load.
    void loadScene(int buildIndex);
    // Starts reading a scene on a worker thread; it replaces the active scene at a
    // frame boundary once loaded and allowed.
    SceneLoadHandle loadSceneAsync(int buildIndex);
    // Loads and activates at once (start-up and tests). False when the scene cannot load.
    bool startScene(int buildIndex);
    // Activates a scene built in code (tests).
    Scene& startEmptyScene(const std::string& name = "Test", int buildIndex = 0);
    // Seconds the main thread has spent waiting headless, where it waits so that
    // runs stay deterministic (a window never waits): for background loads to
    // finish, at each frame's end; for the last frame's saves to be durable (the
    // save thread's file syncs), at the next frame's start; and for other workers
    // whose results a window takes the frame they are ready (waitForWorker).
    // Frame measurements subtract them (headlessWaitSeconds) to see the main
    // thread's own work.
    double backgroundLoadWaitSeconds() const { return loadWaitSeconds_; }
    double saveWaitSeconds() const { return saveWaitSeconds_; }
    double headlessWaitSeconds() const { return loadWaitSeconds_ + saveWaitSeconds_ + workerWaitSeconds_; }
    // Headless: runs `wait`, which blocks until a worker's result is in, and
    // counts the time with the headless waits. For work a window takes the first
    // frame it is done: a headless run takes it at a fixed point instead, so
    // that every run takes it on the same frame.
    template <class F>
    void waitForWorker(F&& wait) {
        const auto start = std::chrono::steady_clock::now();
        wait();
        workerWaitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The reason the last scene load was refused (with the first problem found,
    // as the validator words it), shown by the loader scene.
    const std::string& lastLoadError() const { return lastLoadError_; }
    // Build indices of the scenes refused during this run, in the order found.
    const std::vector<int>& brokenScenes() const { return brokenScenes_; }

    // --- the frame -----------------------------------------------------------------
    // Runs one frame with `realSeconds` of real time (headless: 1/60).
    void frame(double realSeconds);
    // Application focus: pause calls to every behaviour, once per change. While
    // paused, frames still run (so that the window keeps answering) but game and
    // real time stand still, as on a phone whose game is sent to the background.
    void applicationPause(bool paused);
    bool applicationPaused() const { return appPaused_; }
    // The game holds still the same way while a menu is open over a level (the
    // settings during play); frames and input go on.
    void setGamePaused(bool paused) { gamePaused_ = paused; }
    bool gamePaused() const { return gamePaused_; }
    // Unloads the active scene (its destroy calls run while the systems still exist)
    // and ends any background load. The destructor does it too; calling it first lets
    // systems and services be torn down before the engine itself.
    void shutdown();
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // --- systems and services --------------------------------------------------------
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    template <class T>
    T* system() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    // Platform clients (analytics, haptics, ...) by type; not owned.
    template <class T>
    void setService(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // The data assets shared by every scene, loaded once per run.
    DataAsset* asset(const std::string& path, const TypeInfo* expected, std::string* error = nullptr);

    // Paths inside the data folder; "" when the path would leave it.
    std::string dataPath(const std::string& relative) const;

private:
    void activatePending();
    void runFirstFrameCalls(Scene& s);
    void runPhysics(Scene& s);
    void swapScene(std::unique_ptr<Scene> next);
    std::unique_ptr<Scene> loadNow(int buildIndex, bool* ok);
    void finishFrame();

    EngineConfig config_;
    uint64_t serial_;
    Time time_;
    Input input_;
    Random random_;
    SaveWriter saves_; // before the store: it outlives the store's last save
    PreferencesStore prefs_;
    Scheduler scheduler_;
    PhysicsSettings physics_;
    std::vector<BuildEntry> build_;
    std::unique_ptr<Scene> active_;
    std::vector<EngineSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    std::mutex assetMutex_;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assets_;
    double accumulator_ = 0;
    int requestedSync_ = -1;
    std::shared_ptr<SceneLoadJob> held_;
    std::unique_ptr<Scene> pendingActivation_;
    std::vector<int> brokenScenes_;
    std::string lastLoadError_;
    bool quit_ = false;
    bool appPaused_ = false;
    bool gamePaused_ = false;
    double loadWaitSeconds_ = 0;
    double saveWaitSeconds_ = 0;
    double workerWaitSeconds_ = 0;
};

} // namespace sb
