// Navigation through the scene components: eight agents on a 12 x 200 strip
// with obstacles, each frame one physics step of the engine. Half move their
// objects themselves, half leave that to the caller (as followers do). Also
// counts heap allocations per frame, which must stay at zero.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long long> gAllocations{0};
} // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line: inlined next to a `new`, GCC mistakes the free for a
// mismatched release.
[[gnu::noinline]] void releaseBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { releaseBlock(p); }
void operator delete(void* p, std::size_t) noexcept { releaseBlock(p); }

namespace {

using sb::Vec3;

constexpr double kFrame = 0.02;
constexpr float kHalfWidth = 6.0f;
constexpr float kLength = 200.0f;
constexpr int kAgents = 8;

void source(sb::Scene& scene, sb::NavArea area, Vec3 position, Vec3 size) {
    sb::SceneObject* o = scene.createObject("Source");
    o->transform().setPosition(position);
    auto* s = o->addComponent<sb::NavMeshSource>();
    s->area = area;
    s->size = size;
}

void BM_EightAgentsThroughComponents(benchmark::State& state) {
    sb::Log::setEcho(false);
    sb::Engine engine;
    sb::NavSystem nav(engine);
    engine.addSystem(&nav);
    sb::Scene& scene = engine.startEmptyScene("Course");
    source(scene, sb::NavArea::Walkable, {0, -0.1f, kLength * 0.5f}, {2 * kHalfWidth, 0.2f, kLength});
    for (int i = 1; i < 10; ++i) {
        const float x = (i % 2 ? -1.0f : 1.0f) * 2.5f;
        source(scene, sb::NavArea::Obstacle, {x, 0.5f, i * 20.0f}, {4, 1, 1});
    }
    std::vector<sb::NavAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        sb::SceneObject* o = scene.createObject("Agent");
        o->transform().setPosition({-4.0f + float(i) * 8.0f / (kAgents - 1), 0, 2});
        auto* a = o->addComponent<sb::NavAgent>();
        a->speed = 6.0f;
        a->updatePosition = i % 2 == 0;
        agents.push_back(a);
    }
    engine.frame(kFrame); // builds the mesh
    for (sb::NavAgent* a : agents) a->setDestination({a->nextPosition().x, 0, kLength - 2});
    for (int i = 0; i < 10; ++i) engine.frame(kFrame);

    long long frames = 0;
    const long long before = gAllocations.load();
    for (auto _ : state) {
        // The callers' half follows the plan, as a follower would.
        for (sb::NavAgent* a : agents)
            if (!a->updatePosition) a->transform().setPosition(a->nextPosition());
        engine.frame(kFrame);
        ++frames;
        // Back to the start before the strip runs out, outside the allocation count.
        if (agents.front()->remainingDistance() < 20.0f) {
            state.PauseTiming();
            const long long paused = gAllocations.load();
            for (sb::NavAgent* a : agents) {
                a->warp({a->nextPosition().x, 0, 2});
                if (!a->updatePosition) a->transform().setPosition(a->nextPosition());
            }
            gAllocations.fetch_sub(gAllocations.load() - paused);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(gAllocations.load() - before) / double(frames ? frames : 1));
}
BENCHMARK(BM_EightAgentsThroughComponents)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
