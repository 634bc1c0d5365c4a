// One frame of the shipped race, mid-race, in the game's own world: every
// behaviour, the physics steps, the rivals' navigation, the interface canvas and
// the render model (draw lists built as for a picture; no GL drawing), with the
// finger held and steering.
// Also counts the heap allocations of those frames: none in a steady frame. A
// frame in which the shown place changes starts the interface's text pulse, a
// timed sequence whose frame is allocated; those are counted apart.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "bench/common/ShippedWorld.h"
#include "controls/DragMouseToMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/RigidBody3D.h"
#include "minigames/race/Pavu_Player.h"
#include "ui/UIController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr double kFrame = 1.0 / 60;
// A lane the obstacles leave open from the start line to z = 38: nearly four
// seconds of racing without an event, which the measured frames fit in.
constexpr float kLaneX = -3.0f;
constexpr int kMeasuredFrames = 150;

struct Race {
    static sb::GameWorldOptions options() {
        sb::GameWorldOptions o = sbbench::shippedWorldOptions();
        o.fillWithoutDrawing = true; // the interface and render model filled, as for a picture
        return o;
    }
    Race() : world(options()), engine(&world.engine()) {
        if (!engine->loadBuildList()) return;
        index = world.sceneIndex("Race");
        if (index < 0 || !engine->startScene(index)) return;
        sb::Scene& s = *engine->activeScene();
        player = s.findObjectOfType<sb::Pavu_Player>();
        sb::UIController* ui = s.findObjectOfType<sb::UIController>();
        if (!player || !ui) return;
        frame();
        ui->DeactivateStartPanel();
        for (int i = 0; i < 92; ++i) frame(); // the countdown
        // The finger goes down and takes the swimmer into the open lane.
        auto* drag = player->object().getComponent<sb::DragMouseToMove>();
        finger = {540, 760};
        engine->input().queuePointer(true, finger);
        frame();
        const float perPixel = drag ? pixelWorldWidth(*drag) : 0;
        if (perPixel != 0) finger.x += (kLaneX - player->transform().position().x) / perPixel;
        engine->input().queuePointerMove(finger);
        for (int i = 0; i < 30; ++i) frame(); // settle: first contacts, pools grown
        ready = player->hasStarted && player->curDuck;
    }
    float pixelWorldWidth(const sb::DragMouseToMove& drag) {
        sb::ViewCamera* cam = sb::ViewCamera::main(*engine->activeScene());
        if (!cam) return 0;
        const float s = drag.sensitivity, y = finger.y * s, d = drag.mZCoord;
        return cam->screenToWorld({s * (finger.x + 1), y, d}).x - cam->screenToWorld({s * finger.x, y, d}).x;
    }
    void frame() {
        // The finger wavers a pixel each frame, as a held finger does.
        wobble = -wobble;
        engine->input().queuePointerMove(finger + sb::Vec2{wobble, 0});
        world.frame(kFrame);
    }

    sb::GameWorld world;
    sb::Engine* engine;
    sb::Pavu_Player* player = nullptr;
    sb::Vec2 finger;
    float wobble = 1;
    int index = -1;
    bool ready = false;
};

// The measured frame, apart so that an instruction count can take exactly it:
// valgrind --tool=callgrind --toggle-collect='*measuredFrame*'.
[[gnu::noinline]] void measuredFrame(Race& race) { race.frame(); }

void BM_RaceFrame(benchmark::State& state) {
    sb::Log::setEcho(false);
    Race race;
    if (!race.ready) {
        state.SkipWithError("the race scene did not start");
        return;
    }
    const float startZ = race.player->transform().position().z;
    long long frames = 0, steadyFrames = 0, steadyAllocations = 0, eventAllocations = 0;
    for (auto _ : state) {
        const int place = race.player->curPosition;
        const long long before = sbbench::heapAllocations();
        measuredFrame(race);
        const long long made = sbbench::heapAllocations() - before;
        ++frames;
        if (race.player->curPosition == place) {
            ++steadyFrames;
            steadyAllocations += made;
        } else {
            eventAllocations += made;
        }
    }
    state.counters["allocs_per_steady_frame"] = double(steadyAllocations) / double(steadyFrames ? steadyFrames : 1);
    state.counters["steady_frames"] = double(steadyFrames);
    state.counters["allocs_in_place_changes"] = double(eventAllocations);
    state.counters["metres"] = race.player->transform().position().z - startZ;
    if (!race.player->curDuck || !race.player->hasStarted)
        state.SkipWithError("the swimmer lost its duck while measured");
}

} // namespace

BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
