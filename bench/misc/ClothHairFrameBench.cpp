// One frame of the shipped cloth and hair levels in the game's own world
// (behaviours, physics steps with the cloths, the interface canvas and the
// render model with the cloth meshes refilled; no GL drawing), at their busiest
// steady moments: the dress shaken loose and fluttering while the finger holds
// the tool on the mannequin, and the wig swinging as cloth while the finger
// drags the head up and down over the dye. Counts the heap allocations of those
// frames: none.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "bench/common/ShippedWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "minigames/misc/cloth/ClothHandler.h"
#include "minigames/misc/hair/Quil_HairController.h"
#include "ui/UIController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kMeasuredFrames = 240;

struct Level {
    explicit Level(const char* name) : world(options()), engine(&world.engine()) {
        if (!engine->loadBuildList()) return;
        const int index = world.sceneIndex(name);
        if (index < 0 || !engine->startScene(index)) return;
        sb::UIController* ui = engine->activeScene()->findObjectOfType<sb::UIController>();
        if (!ui) return;
        world.frame(kFrame);
        ui->DeactivateStartPanel();
        ready = true;
    }
    static sb::GameWorldOptions options() { return sbbench::shippedWorldOptions(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    sb::GameWorld world;
    sb::Engine* engine;
    bool ready = false;
};

void measure(benchmark::State& state, Level& level, sb::Vec2 from, float swing) {
    long long steadyAllocations = 0, frames = 0;
    level.world.pointerDown(from);
    level.frames(30); // pools grown, first contacts made
    for (auto _ : state) {
        const float y = from.y + swing * std::sin(float(frames) * 0.05f);
        level.world.pointerMove({from.x, y});
        const long long before = sbbench::heapAllocations();
        level.world.frame(kFrame);
        steadyAllocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_steady_frame"] = double(steadyAllocations) / double(frames ? frames : 1);
}

void BM_ClothFrame(benchmark::State& state) {
    Level level("Cloth");
    sb::ClothHandler* handler =
        level.ready ? level.engine->activeScene()->findObjectOfType<sb::ClothHandler>() : nullptr;
    if (!handler) {
        state.SkipWithError("the cloth level did not start");
        return;
    }
    // The dress as the fourth stage leaves it: held at the shoulders, fluttering.
    handler->ApplyFabric();
    handler->BeginStiffenTopFabric();
    level.frames(120);                      // the sequence has ended
    measure(state, level, {540, 1100}, 60); // the finger turns the mannequin back and forth
}

void BM_HairFrame(benchmark::State& state) {
    Level level("Hair");
    sb::Quil_HairController* hair =
        level.ready ? level.engine->activeScene()->findObjectOfType<sb::Quil_HairController>() : nullptr;
    if (!hair) {
        state.SkipWithError("the hair level did not start");
        return;
    }
    hair->offsetMousePos = 0.3f; // too short to reach the dye, so nothing decides the level
    level.frames(2);
    hair->StartDipping();
    measure(state, level, {540, 1000}, 120);
}

} // namespace

BENCHMARK(BM_ClothFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_HairFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
