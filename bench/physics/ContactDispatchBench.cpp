// Contact bookkeeping and dispatch with 200 touching pairs: boxes resting on a
// ground (pairs tracked, no calls), and kinematic boxes entering and leaving 200
// triggers on alternate steps (200 enter or exit calls to each side per step).
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"

#include <benchmark/benchmark.h>

#include "bench/common/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

using namespace sb;

// Both benchmarks build a scene in a fresh Bench, run some uncounted frames, and then time single
// calls to engine.frame, each advancing by kDt. CallCounter components sit on both sides of each
// pair and add up the callbacks the frames deliver. Counter readings taken before the timed loop
// are subtracted afterwards, and kAvgIterations divides the difference by the iterations, which
// gives per-step figures.
constexpr int kPairs = 200;
constexpr float kDt = 0.02f;

class CallCounter : public Behaviour {
public:
    void onContactBegin(const Contact&) override { ++calls; }
    void onContactEnd(const Contact&) override { ++calls; }
    void onTriggerEnter(Collider3D&) override { ++calls; }
    void onTriggerExit(Collider3D&) override { ++calls; }
    // Begin, end, enter and exit all add to this one number, so a reader can tell them apart only
    // by knowing which step was run.
    long calls = 0;
};

struct Bench {
    Bench() : world(engine) {
        Log::setEcho(false);
        engine.addSystem(&world);
        scene = &engine.startEmptyScene("Bench");
    }
    // Declared before world, which is constructed from it; members are destroyed in reverse, so
    // the engine outlives the world.
    Engine engine;
    PhysicsWorld world;
    Scene* scene = nullptr;
};

void BM_RestingPairs(benchmark::State& state) {
    Bench b;
    SceneObject* ground = b.scene->createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxShape>()->size = {100, 1, 100};
    // This count is never read; the component is here so that the contacts have a listener.
    ground->addComponent<CallCounter>();
    for (int i = 0; i < kPairs; ++i) {
        SceneObject* o = b.scene->createObject("Box");
        // Rows of 20, 2 apart: box 45 has column 5 and row 2, so it lies at x = -10, z = -6.
        o->transform().setPosition({float(i % 20) * 2 - 20, 0.5f, float(i / 20) * 2 - 10});
        o->addComponent<RigidBody3D>();
        o->addComponent<BoxShape>();
        o->addComponent<CallCounter>();
    }
    for (int i = 0; i < 10; ++i) b.engine.frame(kDt);
    long before = sbbench::heapAllocations();
    for (auto _ : state) b.engine.frame(kDt);
    state.counters["pairs"] = b.world.touchingPairCount();
    state.counters["allocs/step"] =
        benchmark::Counter(double(sbbench::heapAllocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_EnterExitChurn(benchmark::State& state) {
    Bench b;
    std::vector<SceneObject*> movers;
    std::vector<CallCounter*> counters;
    for (int i = 0; i < kPairs; ++i) {
        Vec3 at{float(i % 20) * 3, 0, float(i / 20) * 3};
        SceneObject* zone = b.scene->createObject("Zone");
        zone->transform().setPosition(at);
        zone->addComponent<BoxShape>()->isTrigger = true;
        counters.push_back(zone->addComponent<CallCounter>());
        SceneObject* mover = b.scene->createObject("Mover");
        mover->transform().setPosition(at);
        mover->addComponent<RigidBody3D>()->isKinematic = true;
        mover->addComponent<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
        counters.push_back(mover->addComponent<CallCounter>());
        movers.push_back(mover);
    }
    // Movers start at the centres of their zones, so this frame's calls belong to the setup and go
    // into before.
    b.engine.frame(kDt);
    auto total = [&] {
        long n = 0;
        for (CallCounter* c : counters) n += c->calls;
        return n;
    };
    const long before = total();
    bool inside = true;
    // An even number of steps is needed: y goes 0, 1, 0, which leaves inside true again, matching
    // where the movers are when the timed loop first flips it.
    for (int i = 0; i < 2; ++i) { // once in and out, so that every list has grown
        inside = !inside;
        for (SceneObject* m : movers) m->transform().translate({0, inside ? -1.0f : 1.0f, 0}, true);
        b.engine.frame(kDt);
    }
    // Warm-up calls only. With 400 calls before and 1200 now this is 800, and subtracting both
    // below leaves just the timed calls.
    const long callsBefore = total() - before;
    const long allocationsBefore = sbbench::heapAllocations();
    for (auto _ : state) {
        inside = !inside;
        for (SceneObject* m : movers) m->transform().translate({0, inside ? -1.0f : 1.0f, 0}, true);
        b.engine.frame(kDt);
    }
    state.counters["calls/step"] =
        benchmark::Counter(double(total() - before - callsBefore), benchmark::Counter::kAvgIterations);
    state.counters["allocs/step"] =
        benchmark::Counter(double(sbbench::heapAllocations() - allocationsBefore), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_RestingPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterExitChurn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
