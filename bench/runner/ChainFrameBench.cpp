// The chain runner with a chain of 200 parts, per frame:
//  - the follow step alone (the head and 200 parts without bodies, in a world with
//    physics), the head swept along a wave so that every part moves every frame;
//  - a whole frame of the shipped Runner level (behaviours, physics with the 200
//    parts' own bodies, the interface and the render model) with the head hopping
//    on the start floor.
// Both count the heap allocations of their frames: none in a steady frame.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "bench/common/ShippedWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/misc/runner/Gorp_Player.h"
#include "ui/UIController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kParts = 200;

void BM_ChainFollowStep(benchmark::State& state) {
    sb::Log::setEcho(false);
    sb::GameWorld world(sb::GameWorldOptions::physicsOnly());
    sb::Engine& engine = world.engine();
    sb::Scene& scene = engine.startEmptyScene("Chain");
    sb::SceneObject* part = scene.createObject("BodyPart");
    part->setActive(false);
    sb::SceneObject* headObject = scene.createObject("Head");
    headObject->setActive(false);
    auto* head = headObject->addComponent<sb::Gorp_Player>();
    head->bodyParts.push_back(&headObject->transform());
    head->bodyprefabs = part;
    head->beginSize = kParts + 1;
    headObject->setActive(true);
    world.frame(kFrame);
    if (int(head->bodyParts.size()) != kParts + 1) {
        state.SkipWithError("the chain did not grow");
        return;
    }
    // In the level each part has a body of its own, which keeps its world place when the
    // head moves; here, without physics bodies, the parts are taken out from under the
    // head instead, so that the chain stretches out behind it all the same.
    for (size_t i = 1; i < head->bodyParts.size(); ++i) head->bodyParts[i]->setParent(nullptr);
    double t = 0;
    auto sweep = [&] {
        t += kFrame;
        headObject->transform().setPosition({2 * float(std::sin(t * 3)), 0.5f, 4 * float(t)});
        world.frame(kFrame);
    };
    for (int i = 0; i < 60; ++i) sweep(); // the chain stretches out
    long long allocations = 0, frames = 0;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        sweep();
        allocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["chain_length_units"] =
        sb::Vec3::distance(head->bodyParts.front()->position(), head->bodyParts.back()->position());
}

struct Runner {
    static sb::GameWorldOptions options() { return sbbench::shippedWorldOptions(); }
    Runner() : world(options()), engine(&world.engine()) {
        if (!engine->loadBuildList()) return;
        const int index = world.sceneIndex("Runner");
        if (index < 0 || !engine->startScene(index)) return;
        sb::Scene& s = *engine->activeScene();
        head = s.findObjectOfType<sb::Gorp_Player>();
        sb::UIController* ui = s.findObjectOfType<sb::UIController>();
        if (!head || !ui) return;
        frame();
        ui->DeactivateStartPanel();
        while (int(head->bodyParts.size()) < kParts + 1) head->AddBodyPart();
        for (int i = 0; i < 600; ++i) frame(); // the pile of parts settles into a chain
        ready = int(head->bodyParts.size()) == kParts + 1;
    }
    // A tap every 40 frames keeps the head hopping on the spot (no forward push: the
    // measured frames stay on the start floor, away from the snacks).
    void frame() {
        if (++count % 40 == 0) engine->input().queuePointer(true, {540, 700});
        else if (count % 40 == 2) engine->input().queuePointer(false, {540, 700});
        world.frame(kFrame);
    }

    sb::GameWorld world;
    sb::Engine* engine;
    sb::Gorp_Player* head = nullptr;
    long long count = 0;
    bool ready = false;
};

void BM_RunnerFrameWith200Parts(benchmark::State& state) {
    Runner runner;
    if (!runner.ready) {
        state.SkipWithError("the Runner level did not start");
        return;
    }
    runner.head->forwardForce = 0;
    long long allocations = 0, frames = 0, firstAllocating = -1;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        runner.frame();
        const long long made = sbbench::heapAllocations() - before;
        if (made && firstAllocating < 0) firstAllocating = runner.count;
        allocations += made;
        ++frames;
    }
    state.counters["first_allocating_frame"] = double(firstAllocating);
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["parts"] = double(runner.head->bodyParts.size() - 1);
}

} // namespace

BENCHMARK(BM_ChainFollowStep)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_RunnerFrameWith200Parts)->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK_MAIN();
