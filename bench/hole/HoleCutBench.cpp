// The hole cutter's cost: one re-cut of a 4-point ground by a 64-point hole
// outline (the 2D shape, its triangle mesh, and that mesh handed to the 3D
// ground's collider), alone and as the physics step that moves the hole and
// rebuilds Bullet's shape; and the steps of a hole standing still, which must
// neither cut nor allocate.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "minigames/misc/hole/HoleChangePos.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kHolePoints = 64;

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

} // namespace

BENCHMARK(BM_HoleRecut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleRecutStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoleStillStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
