// The frame of a crush: a press lands on a 1,000-triangle piece on its third
// break (5 cutting steps, the costliest), its CollisionShatter crushes it, and
// the pieces replace it. Measured are the frame in which the press lands, the
// frame after it in which the pieces are made (after the rest of the crush
// frame's 1/60 s, as the window's loop waits it out; the cuts run meanwhile on
// a worker), and the same crush made synchronously inside the contact call
// (the way it was, with every piece or only three, for comparison).
// Then steady frames with 100 pieces in play, and of the shipped level,
// with their heap allocations.
// Behaviours and physics, no drawing.
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RendererRef.h"
#include "engine/shatter/ShatterObject.h"
#include "minigames/misc/crush/CollisionShatter.h"
#include "minigames/misc/crush/Jolvex_Piece.h"
#include "minigames/misc/crush/Jolvex_Press.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr double kFrame = 1.0 / 60;

// The old way: the whole break inside the contact call.
class SyncCrusher : public sb::Behaviour {
public:
    bool crushed = false;
    int maxPieces = 0;
    void onContactBegin(const sb::Contact& c) override {
        if (crushed || !c.other || !c.other->getComponent<sb::Jolvex_Piece>()) return;
        sb::ShatterObjectOptions options;
        options.cuttingSteps = 5;
        options.maxPieces = maxPieces;
        crushed = !sb::shatterObject(*c.other->scene(), *c.other, options).empty();
    }
};

struct CrushWorld {
    CrushWorld() {
        sb::Log::setEcho(false);
        scene = &engine.startEmptyScene("CrushBench");
        material.setColor({0.9f, 0.5f, 0.2f, 1});
        sb::SceneObject* floor = scene->createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<sb::BoxShape>()->size = {60, 1, 60};
    }

    // A 1,000-triangle sphere (2 × 25 × (21 − 1)) resting on the floor.
    sb::SceneObject* piece(sb::Vec3 at, int times) {
        sb::SceneObject* o = scene->createObject("Melon");
        o->tag = "Piece";
        o->transform().setPosition(at);
        o->addComponent<sb::MeshFilterRef>()->setMesh(sphere);
        o->addComponent<sb::RendererRef>()->setSharedMaterial(&material);
        o->addComponent<sb::SphereShape>()->radius = 1;
        o->addComponent<sb::RigidBody3D>()->mass = 2;
        o->addComponent<sb::Jolvex_Piece>()->shatterTimes = times;
        return o;
    }

    // A kinematic press just above the piece, dropping at once.
    sb::SceneObject* press(bool sync) {
        sb::SceneObject* o = scene->createObject("Press");
        o->transform().setPosition({0, 2.5f, 0});
        o->addComponent<sb::BoxShape>()->size = {3, 0.4f, 3};
        o->addComponent<sb::RigidBody3D>()->isKinematic = true;
        if (sync) {
            o->addComponent<SyncCrusher>();
        } else {
            auto* c = o->addComponent<sb::CollisionShatter>();
            c->onShatter.addListener([this](sb::SceneObject*) { crushes++; });
        }
        auto* p = o->addComponent<sb::Jolvex_Press>();
        p->stroke = 0.6f;
        engine.frame(kFrame);
        p->Drop();
        return o;
    }

    void clear() {
        scene->forEachObject([this](sb::SceneObject& o) {
            if (o.name != "Floor") scene->destroy(&o);
        });
        engine.frame(kFrame);
    }

    double timedFrame() {
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(kFrame);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    sb::GameWorld world{sb::GameWorldOptions::physicsOnly()};
    sb::Engine& engine = world.engine();
    sb::Scene* scene = nullptr;
    sb::MaterialRef material;
    const sb::MeshData sphere = sb::makeUvSphere(1.0f, 21, 25);
    int crushes = 0;
};

void BM_CrushFrame(benchmark::State& state) {
    CrushWorld w;
    double after = 0;
    int broken = 0;
    for (auto _ : state) {
        w.piece({0, 1, 0}, 2);
        w.press(false);
        const int before = w.crushes;
        double crushFrame = 0;
        for (int i = 0; i < 30 && w.crushes == before; ++i) crushFrame = w.timedFrame();
        if (w.crushes == before) {
            state.SkipWithError("the press did not crush the piece");
            return;
        }
        state.SetIterationTime(crushFrame);
        // The window's loop waits out the rest of the frame before the next.
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrame - crushFrame));
        after += w.timedFrame(); // the pieces replace the piece
        broken += int(w.scene->findObjectsOfType<sb::Jolvex_Piece>().size());
        w.clear();
    }
    state.counters["pieces_frame_ms"] = benchmark::Counter(after * 1000, benchmark::Counter::kAvgIterations);
    state.counters["pieces"] = benchmark::Counter(double(broken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrushFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_CrushFrameInTheContactCall(benchmark::State& state) {
    CrushWorld w;
    for (auto _ : state) {
        w.piece({0, 1, 0}, 2);
        auto* crusher = w.press(true)->getComponent<SyncCrusher>();
        crusher->maxPieces = int(state.range(0));
        double crushFrame = 0;
        for (int i = 0; i < 30 && !crusher->crushed; ++i) crushFrame = w.timedFrame();
        if (!crusher->crushed) {
            state.SkipWithError("the press did not crush the piece");
            return;
        }
        state.SetIterationTime(crushFrame);
        w.clear();
    }
}
// Argument: the pieces kept (0: all, as before pieces were limited; 3: as a Jolvex_Piece keeps).
BENCHMARK(BM_CrushFrameInTheContactCall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Arg(0)
    ->Arg(3);

// 100 pieces of broken melons tumbling onto the floor and each other.
void BM_FrameWithHundredPieces(benchmark::State& state) {
    CrushWorld w;
    int made = 0;
    for (int i = 0; made < 100; ++i) {
        sb::SceneObject* o = w.piece({float(i % 5) * 2.5f - 5, 1.2f + float(i / 5) * 2.2f, 0}, 1);
        sb::ShatterObjectOptions options;
        options.cuttingSteps = 4;
        options.seed = uint64_t(i + 1);
        options.maxPieces = 100 - made;
        for (sb::SceneObject* p : sb::shatterObject(*w.scene, *o, options)) {
            p->addComponent<sb::Jolvex_Piece>()->shatterTimes = 2;
            ++made;
        }
    }
    for (int i = 0; i < 30; ++i) w.engine.frame(kFrame); // they fall and meet
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        w.engine.frame(kFrame);
        allocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["pieces"] = double(w.scene->findObjectsOfType<sb::Jolvex_Piece>().size());
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
}
BENCHMARK(BM_FrameWithHundredPieces)->Unit(benchmark::kMillisecond)->Iterations(120);

// The shipped level between crushes: the press has come down once, the
// weight swings, the saw spins, the clock counts; nobody touches anything.
void BM_CrushLevelSteadyFrame(benchmark::State& state) {
    sb::GameWorldOptions o;
    o.dataDir = (std::filesystem::path(SB_SOURCE_DIR) / "data").string();
    o.analyticsSession = "bench";
    sb::GameWorld world(o);
    sb::Engine& engine = world.engine();
    const int index = engine.loadBuildList() ? world.sceneIndex("Crush") : -1;
    if (index < 0 || !engine.startScene(index)) {
        state.SkipWithError("the Crush scene did not start");
        return;
    }
    world.frame();
    world.click("GameRoot/UI/Canvas/StartPanel");
    world.tap("Press");
    world.seconds(8); // the pieces settle, the knocked onlookers lie still, pools grow
    long long frames = 0, allocations = 0;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        world.frame();
        allocations += sbbench::heapAllocations() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
    state.counters["pieces"] = double(world.scene()->findObjectsOfType<sb::Jolvex_Piece>().size());
}
BENCHMARK(BM_CrushLevelSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

BENCHMARK_MAIN();
