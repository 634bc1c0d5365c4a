#include "engine/core/Engine.h"

#include "engine/core/LoadWorker.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace sb {

namespace {
// What a player (or the person running the game) is told about a refused scene:
// which one, and the first problem as the validator words it.
std::string refusal(const std::string& path, const std::vector<LoadProblem>& problems) {
    std::string why = "scene \"" + path + "\" could not be loaded";
    if (!problems.empty()) why += ": " + describe(problems.front());
    return why;
}
} // namespace

struct SceneLoadJob {
    int index = 0;
    std::string path;
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
    float published = 0; // what the game sees; updated at frame boundaries
    bool allow = true;
    bool activated = false;
    bool failed = false; // read, checked and refused
    SceneFileResult result;
    LoadWorker worker; // last: it finishes its steps before the fields they write go
};

float SceneLoadHandle::progress() const { return job_ ? (job_->activated ? 1.0f : job_->published) : 0.0f; }
bool SceneLoadHandle::isDone() const { return job_ && job_->activated; }
bool SceneLoadHandle::failed() const { return job_ && job_->failed; }
bool SceneLoadHandle::allowSceneActivation() const { return job_ && job_->allow; }
void SceneLoadHandle::setAllowSceneActivation(bool allow) {
    if (job_) job_->allow = allow;
}
int SceneLoadHandle::buildIndex() const { return job_ ? job_->index : -1; }

namespace {
std::atomic<uint64_t> engineSerials{0};
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), serial_(++engineSerials), random_(config_.seed) {
    Trace::setClock(0, 0);
    prefs_.setWriter(&saves_);
    prefs_.expectOldForm(config_.oldSaveKeys, config_.oldSaveRequiredKeys);
    prefs_.open(config_.saveDir);
}

Engine::~Engine() { shutdown(); }

void Engine::shutdown() {
    if (held_) held_->worker.finish();
    held_.reset();
    if (active_) {
        for (EngineSystem* s : systems_) s->sceneUnloading(*active_);
        active_->unload();
    }
    active_.reset();
    scheduler_.clear();
    prefs_.flush();
    saves_.commit();
    saves_.waitIdle();
    saves_.dispatchFinished();
}

void Engine::setScreenSize(int w, int h) {
    config_.screenWidth = std::max(1, w);
    config_.screenHeight = std::max(1, h);
}

std::string Engine::dataPath(const std::string& relative) const { return resolveDataPath(config_.dataDir, relative); }

bool Engine::loadBuildList() {
    std::string err;
    nlohmann::json j = readDataJson(config_.dataDir, "build.json", err);
    if (j.is_discarded()) {
        Log::error("build list: " + err);
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::error("build list: build.json needs a \"scenes\" list");
        return false;
    }
    std::vector<BuildEntry> entries;
    for (auto& s : j["scenes"]) {
        if (!s.is_string() || dataPath(s.get<std::string>()).empty()) {
            Log::error("build list: every entry must be a scene path inside the data folder");
            return false;
        }
        std::string p = s.get<std::string>();
        entries.push_back({p, std::filesystem::path(p).stem().string()});
    }
    if (entries.size() < 2) {
        Log::error("build list: needs the loader scene and at least one level");
        return false;
    }
    build_ = std::move(entries);
    return true;
}

void Engine::setBuildList(std::vector<BuildEntry> entries) { build_ = std::move(entries); }

std::unique_ptr<Scene> Engine::loadNow(int buildIndex, bool* ok) {
    *ok = false;
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        lastLoadError_ = "scene index " + std::to_string(buildIndex) + " is not in the build list";
        Log::error(lastLoadError_);
        return nullptr;
    }
    SceneFileResult r = readSceneFile(this, config_.dataDir, build_[size_t(buildIndex)].path, buildIndex);
    for (auto& p : r.problems) Log::error(describe(p));
    if (!r.scene) {
        // The problems are logged above; the reason kept for the loader names the first.
        Log::error("scene \"" + build_[size_t(buildIndex)].path + "\" could not be loaded");
        lastLoadError_ = refusal(build_[size_t(buildIndex)].path, r.problems);
        if (std::find(brokenScenes_.begin(), brokenScenes_.end(), buildIndex) == brokenScenes_.end())
            brokenScenes_.push_back(buildIndex);
        return nullptr;
    }
    *ok = true;
    return std::move(r.scene);
}

void Engine::loadScene(int buildIndex) {
    Trace::emit("scene_load_started", {{"index", buildIndex}, {"mode", "sync"}});
    requestedSync_ = buildIndex;
}

SceneLoadHandle Engine::loadSceneAsync(int buildIndex) {
    Trace::emit("scene_load_started", {{"index", buildIndex}, {"mode", "background"}});
    if (held_) {
        held_->worker.finish();
        held_.reset(); // a newer request replaces a held one
    }
    auto job = std::make_shared<SceneLoadJob>();
    job->index = buildIndex;
    if (buildIndex >= 0 && buildIndex < sceneCount()) {
        job->path = build_[size_t(buildIndex)].path;
        std::string dataDir = config_.dataDir;
        SceneLoadJob* raw = job.get();
        // The systems live until the engine shuts down, which finishes this worker first.
        // Reading the file is one step, and each system's preparation (navigation
        // meshes, ...) another, so that a worker without a thread moves in slices.
        std::vector<LoadWorker::Step> steps;
        steps.push_back([this, raw, dataDir] {
            raw->result = readSceneFile(this, dataDir, raw->path, raw->index, &raw->progress);
        });
        for (EngineSystem* s : systems_)
            steps.push_back([raw, s] {
                if (raw->result.scene) s->scenePrepared(*raw->result.scene);
            });
        steps.push_back([raw] { raw->finished = true; });
        job->worker.start(std::move(steps));
    } else {
        job->result.problems.push_back(
            {"build.json", "", "scene index " + std::to_string(buildIndex) + " is not in the build list"});
        job->finished = true;
    }
    held_ = job;
    return SceneLoadHandle(job);
}

bool Engine::startScene(int buildIndex) {
    Trace::emit("scene_load_started", {{"index", buildIndex}, {"mode", "sync"}});
    bool ok = false;
    auto s = loadNow(buildIndex, &ok);
    if (!s) return false;
    swapScene(std::move(s));
    activatePending();
    return true;
}

Scene& Engine::startEmptyScene(const std::string& name, int buildIndex) {
    swapScene(std::make_unique<Scene>(this, name, buildIndex));
    activatePending();
    return *active_;
}

void Engine::swapScene(std::unique_ptr<Scene> next) {
    if (active_) {
        for (EngineSystem* s : systems_) s->sceneUnloading(*active_);
        active_->moveSurvivorsTo(*next);
        active_->unload();
    }
    scheduler_.collect();
    accumulator_ = 0;
    active_ = std::move(next);
}

void Engine::activatePending() {
    if (!active_ || active_->running()) return;
    active_->activate();
    Trace::emit("scene_activated", {{"index", active_->buildIndex()}, {"name", active_->name()}});
    for (EngineSystem* s : systems_) s->sceneActivated(*active_);
}

void Engine::runFirstFrameCalls(Scene& s) {
    // The list holds exactly the enabled, active behaviours not yet started; starting
    // one moves it to the lists of the calls it takes.
    s.calls(CallPending).visit([](Behaviour& b) {
        b.markStarted();
        if (b.hooks() & HookStart) b.onStart();
    });
}

void Engine::runPhysics(Scene& s) {
    accumulator_ += time_.deltaTime;
    float step = time_.fixedDeltaTime > 0 ? time_.fixedDeltaTime : 0.02f;
    // A very short step in slow motion must not stall the frame.
    constexpr int kMaxStepsPerFrame = 60;
    int steps = 0;
    float frameDelta = time_.deltaTime;
    while (accumulator_ >= step - 1e-9) {
        if (++steps > kMaxStepsPerFrame) {
            accumulator_ = 0;
            break;
        }
        accumulator_ -= step;
        time_.inPhysicsStep = true;
        time_.deltaTime = step;
        s.calls(CallPhysicsStep).visit([](Behaviour& b) {
            b.onPhysicsStep();
            b.dropHook(CallPhysicsStep, HookPhysicsStep);
        });
        for (EngineSystem* sys : systems_) sys->physicsStep(step);
        time_.inPhysicsStep = false;
        time_.deltaTime = frameDelta;
    }
}

void Engine::frame(double realSeconds) {
    float real = appPaused_ || gamePaused_ ? 0.0f : float(std::clamp(realSeconds, 0.0, 1.0 / 3.0));
    time_.unscaledDeltaTime = real;
    time_.deltaTime = real * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += real;
    // Frames count from 1; anything done between frames belongs to the last one.
    ++time_.frameCount;
    Trace::setClock(time_.frameCount, time_.time);
    // What the last frame saved is reported durable here. Headless runs wait for
    // it, so that the same run gives the same trace; a window never waits. The
    // wait is the save thread's work, not this frame's: it is counted apart.
    if (config_.headless && saves_.busy()) {
        const auto waitStart = std::chrono::steady_clock::now();
        saves_.waitIdle();
        saveWaitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
    }
    saves_.dispatchFinished();

    activatePending(); // 1
    input_.sample();   // 2
    if (Scene* s = active_.get()) {
        runFirstFrameCalls(*s);                                 // 3
        runPhysics(*s);                                         // 4
        for (EngineSystem* sys : systems_) sys->pointerPhase(); // 5
        s->calls(CallUpdate).visit([](Behaviour& b) {           // 6
            b.onUpdate();
            b.dropHook(CallUpdate, HookUpdate);
        });
        scheduler_.resumeFrameWaits(time_.time, time_.frameCount); // 7
        s->calls(CallLateUpdate).visit([](Behaviour& b) {          // 8
            b.onLateUpdate();
            b.dropHook(CallLateUpdate, HookLateUpdate);
        });
        for (EngineSystem* sys : systems_) sys->draw(*s);          // 9
        scheduler_.resumeEndOfFrame(time_.time, time_.frameCount); // 10
    }
    finishFrame(); // 11
}

void Engine::finishFrame() {
    if (active_) active_->processDestroys(time_.time);
    scheduler_.collect();
    if (active_) active_->compact();

    if (held_) {
        // Headless runs wait for the worker here so that they stay deterministic.
        if (config_.headless && held_->worker.running()) {
            const auto waitStart = std::chrono::steady_clock::now();
            held_->worker.finish();
            loadWaitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
        }
        held_->worker.advance();
        if (held_->finished) {
            held_->worker.finish();
            if (!held_->result.scene && !held_->failed) {
                // Say why once; the level goes on, and the player is sent back only when
                // the broken scene would be shown.
                held_->failed = true;
                for (auto& p : held_->result.problems) Log::error(describe(p));
                Log::error("scene \"" + held_->path + "\" could not be loaded");
                // Known at once, so that a loading screen waiting for it can say so.
                lastLoadError_ = refusal(held_->path, held_->result.problems);
                if (std::find(brokenScenes_.begin(), brokenScenes_.end(), held_->index) == brokenScenes_.end())
                    brokenScenes_.push_back(held_->index);
            } else if (held_->result.scene) {
                held_->published = 0.9f;
            }
            if (held_->failed && held_->allow) {
                lastLoadError_ = refusal(held_->path, held_->result.problems);
                bool inLoader = active_ && active_->buildIndex() == 0;
                held_.reset();
                // Back to the loader with the message, unless the loader is where we are.
                if (!inLoader && requestedSync_ < 0) requestedSync_ = 0;
            }
        } else {
            held_->published = std::min(0.9f, held_->progress.load());
        }
    }

    if (requestedSync_ >= 0) {
        int index = requestedSync_;
        requestedSync_ = -1;
        if (held_) {
            held_->worker.finish();
            held_.reset(); // a restart brings back the active scene, never the preloaded one
        }
        bool ok = false;
        auto next = loadNow(index, &ok);
        if (!next && index != 0 && std::find(brokenScenes_.begin(), brokenScenes_.end(), 0) == brokenScenes_.end()) {
            Log::warning("returning to the loader scene");
            Trace::emit("scene_load_started", {{"index", 0}, {"mode", "sync"}});
            next = loadNow(0, &ok);
        }
        if (next) swapScene(std::move(next));
    } else if (held_ && held_->finished && held_->result.scene && held_->allow) {
        auto job = held_;
        held_.reset();
        job->activated = true;
        swapScene(std::move(job->result.scene));
    }

    prefs_.flush();
    for (EngineSystem* sys : systems_) sys->frameEnd();
    saves_.commit();
}

void Engine::applicationPause(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    Trace::emit("application_pause", {{"paused", paused}});
    if (!active_) return;
    active_->calls(CallLive).visit([paused](Behaviour& b) {
        if ((b.hooks() & HookPause) && !b.isBeingDestroyed()) b.onApplicationPause(paused);
    });
}

void Engine::addSystem(EngineSystem* system) { systems_.push_back(system); }
void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

DataAsset* Engine::asset(const std::string& path, const TypeInfo* expected, std::string* error) {
    std::lock_guard lock(assetMutex_);
    auto it = assets_.find(path);
    if (it != assets_.end()) {
        if (expected) {
            bool ok = false;
            for (const TypeInfo* t = it->second->typeInfo(); t; t = t->base()) ok = ok || t == expected;
            if (!ok) {
                if (error) *error = "asset \"" + path + "\" is not a " + expected->name;
                return nullptr;
            }
        }
        return it->second.get();
    }
    std::string err;
    auto made = readAssetFile(config_.dataDir, path, expected, err);
    if (!made) {
        if (error) *error = err;
        return nullptr;
    }
    DataAsset* raw = made.get();
    assets_[path] = std::move(made);
    return raw;
}

} // namespace sb
