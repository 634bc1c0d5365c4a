// The hole cutter's cost: one re-cut of a 4-point ground by a 64-point hole
// outline (the 2D shape, its triangle mesh, and that mesh handed to the 3D
// ground's collider), alone and as the physics step that moves the hole and
// rebuilds Bullet's shape; the steps of a hole standing still, which must
// neither cut nor allocate; and whole frames of the shipped Hole level (every
// behaviour, both physics worlds, the interface and the render model) while the
// finger steers the hole round and round, with the longest frame, and while the
// hole stands still, with the allocations.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "bench/common/ShippedWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "minigames/misc/hole/HoleChangePos.h"
#include "ui/UIController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

constexpr int kHolePoints = 64;

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

sb::GameWorldOptions physicsWorlds() {
    sb::GameWorldOptions o = sb::GameWorldOptions::bare();
    o.physics = o.physics2d = true;
    return o;
}

struct HoleWorld {
    HoleWorld() {
        sb::Log::setEcho(false);
        sb::Scene& s = engine.startEmptyScene("HoleBench");
        ground2d = s.createObject("Ground2D")->addComponent<sb::PolygonShape2D>();
        ground2d->paths = {{{-10, -15}, {10, -15}, {10, 15}, {-10, 15}}};
        hole2d = s.createObject("Hole2D")->addComponent<sb::PolygonShape2D>();
        sb::Path2D outline;
        for (int i = 0; i < kHolePoints; ++i) {
            const float a = 2 * sb::kPi * float(i) / kHolePoints;
            outline.push_back({2 * std::cos(a), 2 * std::sin(a)});
        }
        hole2d->paths = {outline};
        sb::SceneObject* ground = s.createObject("Ground");
        ground->transform().setEulerAngles({90, 0, 0});
        collider = ground->addComponent<sb::MeshShape>();
        hole = s.createObject("Hole");
        cutter = hole->addComponent<sb::HoleChangePos>();
        cutter->hole2DCol = sb::Ref<sb::PolygonShape2D>(hole2d);
        cutter->ground2DCol = sb::Ref<sb::PolygonShape2D>(ground2d);
        cutter->generatedMeshCollider = sb::Ref<sb::MeshShape>(collider);
        // A few objects resting on the ground, as in the level.
        for (int i = 0; i < 12; ++i) {
            sb::SceneObject* o = s.createObject("Ball");
            o->transform().setPosition({-6 + float(i), 0.5f, 8});
            o->addComponent<sb::SphereShape>()->radius = 0.4f;
            o->addComponent<sb::RigidBody3D>();
        }
        for (int i = 0; i < 60; ++i) engine.frame(0.02);
    }
    void nudge() {
        t += 0.02f;
        hole->transform().setPosition({3 * std::sin(t), 0, 3 * std::cos(t)});
    }

    sb::GameWorld world{physicsWorlds()};
    sb::Engine& engine = world.engine();
    sb::PolygonShape2D* ground2d = nullptr;
    sb::PolygonShape2D* hole2d = nullptr;
    sb::MeshShape* collider = nullptr;
    sb::SceneObject* hole = nullptr;
    sb::HoleChangePos* cutter = nullptr;
    float t = 0;
};

// The cut itself: MakeHole2D and Make3DMesh, the mesh set on the collider.
void BM_HoleRecut(benchmark::State& state) {
    HoleWorld w;
    for (auto _ : state) {
        w.nudge();
        w.cutter->MakeHole2D();
        w.cutter->Make3DMesh();
        benchmark::DoNotOptimize(w.collider->mesh().positions.data());
    }
    state.counters["triangles"] = double(w.cutter->generatedMesh.triangleCount());
}

// A physics step with the hole moved: the cut, the 2D world's shapes, and
// Bullet's triangle mesh shape rebuilt from the new mesh, then the step.
void BM_HoleRecutStep(benchmark::State& state) {
    HoleWorld w;
    const int before = w.cutter->cutCount();
    for (auto _ : state) {
        w.nudge();
        w.engine.frame(0.02);
    }
    state.counters["cuts_per_step"] = double(w.cutter->cutCount() - before) / double(state.iterations());
}

// The hole stands still: no cut, and no heap allocation.
void BM_HoleStillStep(benchmark::State& state) {
    HoleWorld w;
    const int before = w.cutter->cutCount();
    const long long allocations = sbbench::heapAllocations();
    for (auto _ : state) w.engine.frame(0.02);
    state.counters["allocs_per_step"] = double(sbbench::heapAllocations() - allocations) / double(state.iterations());
    state.counters["cuts"] = double(w.cutter->cutCount() - before);
}

// The shipped level, started, with the finger down on the square.
struct HoleLevel {
    static sb::GameWorldOptions options() { return sbbench::shippedWorldOptions(); }
    HoleLevel() : world(options()), engine(&world.engine()) {
        if (!engine->loadBuildList()) return;
        const int index = world.sceneIndex("Hole");
        if (index < 0 || !engine->startScene(index)) return;
        sb::Scene& s = *engine->activeScene();
        cutter = s.findObjectOfType<sb::HoleChangePos>();
        sb::UIController* ui = s.findObjectOfType<sb::UIController>();
        if (!cutter || !ui) return;
        world.frame();
        ui->DeactivateStartPanel();
        world.frames(10);
        ready = true;
    }
    // The finger goes round a circle of 60 pixels about where it went down, so
    // the joystick turns all the time and the hole keeps moving.
    void steer() {
        angle += 0.05f;
        world.pointerMove(press + sb::Vec2{60 * std::cos(angle), 60 * std::sin(angle)});
        world.frame();
    }

    sb::GameWorld world;
    sb::Engine* engine;
    sb::HoleChangePos* cutter = nullptr;
    const sb::Vec2 press{540, 520};
    float angle = 0;
    bool ready = false;
};

void BM_HoleLevelFrameMoving(benchmark::State& state) {
    HoleLevel level;
    if (!level.ready) {
        state.SkipWithError("the Hole level did not start");
        return;
    }
    level.world.pointerDown(level.press);
    for (int i = 0; i < 30; ++i) level.steer(); // settle: pools grown
    const int before = level.cutter->cutCount();
    // The longest frame by this thread's processor time, which a busy machine's
    // scheduler does not stretch, and by the wall clock.
    double longestCpu = 0, longestWall = 0;
    for (auto _ : state) {
        const double c0 = threadMilliseconds();
        const auto t0 = std::chrono::steady_clock::now();
        level.steer();
        longestWall = std::max(
            longestWall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        longestCpu = std::max(longestCpu, threadMilliseconds() - c0);
    }
    state.counters["longest_frame_cpu_ms"] = longestCpu;
    state.counters["longest_frame_wall_ms"] = longestWall;
    state.counters["cuts_per_frame"] = double(level.cutter->cutCount() - before) / double(state.iterations());
}

void BM_HoleLevelFrameStill(benchmark::State& state) {
    HoleLevel level;
    if (!level.ready) {
        state.SkipWithError("the Hole level did not start");
        return;
    }
    level.world.frames(120); // what was moving comes to rest
    const int before = level.cutter->cutCount();
    const long long allocations = sbbench::heapAllocations();
    for (auto _ : state) level.world.frame();
    state.counters["allocs_per_frame"] = double(sbbench::heapAllocations() - allocations) / double(state.iterations());
    state.counters["cuts"] = double(level.cutter->cutCount() - before);
}

} // namespace

BENCHMARK(BM_HoleRecut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleRecutStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleStillStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleLevelFrameMoving)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_HoleLevelFrameStill)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK_MAIN();
