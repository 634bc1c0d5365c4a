// Breaking a 1,000-triangle mesh with 5 cutting steps into scene objects: the
// cuts, the convex hulls and the new objects with their mesh, renderer,
// collider and body. The pieces and a fresh subject are made outside the timing.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"
#include "engine/shatter/ShatterObject.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ShatterThousandTrianglesFiveSteps(benchmark::State& state) {
    sb::Log::setEcho(false);
    sb::Engine engine;
    sb::PhysicsWorld world(engine);
    engine.addSystem(&world);
    sb::Scene& scene = engine.startEmptyScene("Bench");
    sb::MaterialRef material;
    // 2 × 25 × (21 − 1) = 1,000 triangles.
    const sb::MeshData sphere = sb::makeUvSphere(1.0f, 21, 25);
    size_t pieces = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        sb::SceneObject* subject = scene.createObject("Subject");
        subject->addComponent<sb::MeshFilterRef>()->setMesh(sphere);
        subject->addComponent<sb::RendererRef>()->setSharedMaterial(&material);
        subject->addComponent<sb::RigidBody3D>()->setVelocity({1, 0, 0});
        sb::ShatterObjectOptions options;
        options.cuttingSteps = 5;
        options.seed = seed++;
        state.ResumeTiming();

        const std::vector<sb::SceneObject*> made = sb::shatterObject(scene, *subject, options);

        state.PauseTiming();
        pieces += made.size();
        for (sb::SceneObject* p : made) scene.destroy(p);
        engine.frame(1.0 / 60);
        state.ResumeTiming();
    }
    state.counters["pieces"] = benchmark::Counter(double(pieces), benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = double(sphere.triangleCount());
}
BENCHMARK(BM_ShatterThousandTrianglesFiveSteps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
