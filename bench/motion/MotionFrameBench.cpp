// One frame of a busy toolkit scene: 1,000 objects moving with AutoMove, 1,000
// spinning with ObjectRotatorScript about their colliders (static boxes that the
// physics world follows), and one CameraControllerRig framing 100 of the movers.
// Also counts the heap allocations of those frames: none in a steady frame.
#include "app/GameWorld.h"
#include "behaviours/AutoMove.h"
#include "behaviours/ObjectRotatorScript.h"
#include "bench/common/HeapCount.h"
#include "camera/CameraControllerRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/BoxShape.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kMovers = 1000;
constexpr int kSpinners = 1000;
// Must divide kMovers evenly and not exceed it: the constructor takes every (1000 / 100) = 10th
// mover as a target, and a larger count would make that step zero, a modulo by zero.
constexpr int kTargets = 100;
constexpr int kWarmFrames = 30;

struct Toolkit {
    Toolkit() {
        sb::Log::setEcho(false);
        sb::Scene& s = world.engine().startEmptyScene("Toolkit");
        sb::SceneObject* rigObject = s.createObject("CameraRig");
        // Kept inactive until the camera child, the offsets and all targets are in place, so the
        // rig does not run half set up.
        rigObject->setActive(false);
        sb::SceneObject* cam = s.createObject("Main Camera", &rigObject->transform());
        cam->transform().setLocalPosition({0, 0, -20});
        cam->addComponent<sb::ViewCamera>()->isMain = true;
        rig = rigObject->addComponent<sb::CameraControllerRig>();
        rig->playerStartCamOffsetY = 6;
        rig->playerStartCamOffsetZ = 12;
        for (int i = 0; i < kMovers; ++i) {
            sb::SceneObject* o = s.createObject("Mover");
            // Rows of 40: mover 999 has column 39 and row 24, so it stands at x = 19, z = 24.
            o->transform().setPosition({float(i % 40) - 20, 0, float(i / 40)});
            o->addComponent<sb::AutoMove>()->direction = {0.3f * float(i % 3 - 1), 0, 0.5f};
            if (i % (kMovers / kTargets) == 0) rig->targets.emplace_back(o);
        }
        for (int i = 0; i < kSpinners; ++i) {
            sb::SceneObject* o = s.createObject("Spinner");
            o->transform().setPosition({float(i % 40) - 20, -3, float(i / 40)});
            sb::SceneObject* blade = s.createObject("Blade", &o->transform());
            // Off the parent's axis, so turning the parent carries the box round a circle of
            // radius 0.6 and its pose in physics changes too.
            blade->transform().setLocalPosition({0.6f, 0, 0});
            blade->addComponent<sb::BoxShape>()->size = {1, 0.2f, 0.2f};
            auto* spin = o->addComponent<sb::ObjectRotatorScript>();
            spin->turnRate = 2;
        }
        rigObject->setActive(true);
        // Run before anything is counted, so first-frame setup and growing buffers stay out of the
        // allocation figure.
        for (int i = 0; i < kWarmFrames; ++i) world.frame();
    }
    static sb::GameWorldOptions options() { return sb::GameWorldOptions::physicsOnly(); }

    sb::GameWorld world{options()};
    sb::CameraControllerRig* rig = nullptr;
};

void BM_ToolkitFrame(benchmark::State& state) {
    Toolkit t;
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        // Read right around the frame, which keeps the benchmark loop's own allocations out of the
        // sum.
        const long long before = sbbench::heapAllocations();
        t.world.frame();
        allocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["rig_z"] = t.rig->transform().position().z;
    // Written as a negated comparison so that a NaN position fails as well; a plain z <= -12 would
    // let it pass.
    if (!(t.rig->transform().position().z > -12)) state.SkipWithError("the rig did not follow its targets");
}

} // namespace

// A fixed count, so every run averages over the same 300 frames after the 30 warm ones.
BENCHMARK(BM_ToolkitFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_MAIN();
