// The bomb level's heaviest moments in the game's own world (GameWorld, physics
// on): ten characters of eleven body parts around a bomb, against the 16.7 ms
// budget of a 60 Hz frame.
//   BM_BlastFrame: the frame in which the bomb goes off: the blast query, ten
//     characters switched to ragdolls (110 bodies made dynamic and pushed) and
//     that frame's physics steps and behaviours. Target: 2 ms.
//   BM_FrameAfterBlast: each of the two seconds of frames that follow, with 110
//     dynamic bodies flying, landing and coming to rest.
//   BM_SteadyFrameAfterGetUp: a frame once every character has got up again and
//     is animated; counts heap allocations per frame (target: none).
#include "app/GameWorld.h"
#include "bench/common/HeapCount.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/ragdoll/RagdollBlender.h"
#include "minigames/misc/bomb/Moxa_Player.h"
#include "minigames/misc/bomb/Moxa_Ragdoll.h"
#include "tests/engine/ragdoll/RagdollRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCharacters = 10;

struct Yard {
    Yard() : world(options()) {
        sb::Scene& s = world.engine().startEmptyScene("Yard");
        world.engine().physics().gravity = {0, -9.81f, 0};
        sb::SceneObject* ground = s.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<sb::BoxShape>()->size = {80, 1, 80};
        effect = s.createObject("Boom");
        effect->transform().setPosition({0, -50, 0});
        // Two rows of five around the bomb's spot, all within its reach.
        for (int i = 0; i < kCharacters; ++i) {
            const float x = -2.4f + 1.2f * float(i % 5);
            const float z = i < 5 ? 1.0f : -1.0f;
            sb::RagdollBlender* r = sb::ragtest::buildRig(s, "Guy", {x, 0, z});
            r->restTime = 0.5f;
            auto* ragdoll = r->object().addComponent<sb::Moxa_Ragdoll>();
            sb::Ref<sb::Moxa_Ragdoll> ref(ragdoll);
            r->onRest.addListener([ref] {
                if (ref) ref->DisableRagdoll();
            });
            characters.push_back(ragdoll);
        }
        sb::SceneObject* b = s.createObject("Bomb");
        b->transform().setPosition({0, 0, 0});
        bomb = b->addComponent<sb::Moxa_Player>();
        bomb->radius = 6;
        bomb->power = 1100;
        bomb->explosions = {sb::Ref<sb::SceneObject>(effect)};
        bomb->bombMesh = sb::Ref<sb::SceneTransform>(&b->transform());
        world.frames(30); // standing, animated, pools grown
    }
    static sb::GameWorldOptions options() {
        sb::Log::setEcho(false);
        return sb::GameWorldOptions::physicsOnly();
    }
    int ragged() const {
        int n = 0;
        for (sb::Moxa_Ragdoll* c : characters) n += c->isRagged;
        return n;
    }
    bool everyoneUp() const {
        for (sb::Moxa_Ragdoll* c : characters)
            if (c->isRagged || c->object().getComponent<sb::RagdollBlender>()->isBlending()) return false;
        return true;
    }

    sb::GameWorld world;
    sb::SceneObject* effect = nullptr;
    sb::Moxa_Player* bomb = nullptr;
    std::vector<sb::Moxa_Ragdoll*> characters;
};

void BM_BlastFrame(benchmark::State& state) {
    int ragdolls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto yard = std::make_unique<Yard>();
        state.ResumeTiming();
        yard->bomb->Explode();
        yard->world.frame();
        state.PauseTiming();
        ragdolls = yard->ragged();
        yard.reset();
        state.ResumeTiming();
    }
    state.counters["ragdolls"] = ragdolls;
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_BlastFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_FrameAfterBlast(benchmark::State& state) {
    Yard yard;
    yard.bomb->Explode();
    yard.world.frame();
    for (auto _ : state) yard.world.frame();
    state.counters["ragdolls_at_start"] = kCharacters;
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_FrameAfterBlast)->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_SteadyFrameAfterGetUp(benchmark::State& state) {
    Yard yard;
    yard.bomb->Explode();
    int waited = 0;
    for (; waited < 60 * 20 && !yard.everyoneUp(); ++waited) yard.world.frame();
    yard.world.frames(60); // into the idle, every pool in use
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = sbbench::heapAllocations();
        yard.world.frame();
        allocations += sbbench::heapAllocations() - before;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["seconds_to_get_up"] = double(waited) / 60;
    state.counters["everyone_up"] = yard.everyoneUp();
    state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_SteadyFrameAfterGetUp)->Unit(benchmark::kMillisecond)->Iterations(300);

// A level asking for many characters: N of them in a grid, their first 60
// frames timed (each character's parts are told to ignore each other on its
// first frame, and the physics world takes that in). "per_character_ms" stays
// flat as N grows; the validator reports a scene of more than 2,000 bodies.
void BM_YardOfCharacters(benchmark::State& state) {
    const int n = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sb::Log::setEcho(false);
        auto world = std::make_unique<sb::GameWorld>(sb::GameWorldOptions::physicsOnly());
        sb::Scene& s = world->engine().startEmptyScene("Crowd");
        sb::SceneObject* ground = s.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<sb::BoxShape>()->size = {400, 1, 400};
        const int side = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i) {
            const sb::Vec3 at{-150.0f + 3.0f * float(i % side), 0, -150.0f + 3.0f * float(i / side)};
            sb::ragtest::buildRig(s, "Guy", at)->object().addComponent<sb::Moxa_Ragdoll>();
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        world->frames(60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["characters"] = n;
    state.counters["per_character_ms"] = seconds * 1e3 / double(n) / double(state.iterations());
}
BENCHMARK(BM_YardOfCharacters)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
