// "Next" on a level whose successor has been loading in the background: F2 in
// scripted input (the game controller's development key for "next") at a frame
// well after the load finished, then the two frames it takes. The F2 frame ends by
// tearing the level down and swapping the preloaded scene in; the frame after it
// activates the new scene (creation and enable calls, bodies into the physics
// world, the navigation mesh, first-frame calls) and runs it once. Both are timed
// on the main thread; the activating frame should cost at most 5 ms.
// Cases: the race followed by the race again, and the race followed by a lights puzzle.
#include "app/GameWorld.h"
#include "app/ScriptedInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long long kPressFrame = 30;

void BM_NextActivation(benchmark::State& state, const char* nextScene) {
    sb::Log::setEcho(false);
    double pressSeconds = 0, activateSeconds = 0, waitSeconds = 0;
    int preparedUsed = 0, builds = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        {
            sb::GameWorldOptions o;
            o.dataDir = (std::filesystem::path(SB_SOURCE_DIR) / "data").string();
            o.analyticsSession = "bench";
            sb::GameWorld world(o);
            sb::Engine& engine = world.engine();
            // Loader, the race, then the level "next" goes to (a first run goes from 1 to 2).
            engine.setBuildList({{"scenes/Loader.json", "Loader"},
                                 {"scenes/Race.json", "Race"},
                                 {std::string("scenes/") + nextScene + ".json", nextScene}});
            sb::ScriptedInput script;
            script.add({.frame = kPressFrame, .type = "key_down", .key = "F2", .target = {}, .value = 0});
            if (!engine.startScene(1)) {
                ok = false;
                state.ResumeTiming();
                break;
            }
            long long frame = 0;
            auto step = [&] {
                script.feed(engine, ++frame);
                world.frame();
            };
            while (frame < kPressFrame - 1) step();
            const int buildsBefore = world.navigation()->buildCount();
            const int preparedBefore = world.navigation()->preparedBuildsUsed();
            // Headless runs wait for the next background load at the end of the
            // activating frame (its first frame starts loading the level after);
            // a window does not, so that wait is not the main thread's work.
            auto t0 = Clock::now();
            double w0 = engine.headlessWaitSeconds();
            step(); // F2: the level goes, the preloaded one is swapped in
            auto t1 = Clock::now();
            double w1 = engine.headlessWaitSeconds();
            step(); // activation and its first frame
            auto t2 = Clock::now();
            double w2 = engine.headlessWaitSeconds();
            pressSeconds += std::chrono::duration<double>(t1 - t0).count() - (w1 - w0);
            activateSeconds += std::chrono::duration<double>(t2 - t1).count() - (w2 - w1);
            waitSeconds += w2 - w0;
            const sb::Scene* s = engine.activeScene();
            ok = ok && s && s->buildIndex() == 2;
            builds += world.navigation()->buildCount() - buildsBefore;
            preparedUsed += world.navigation()->preparedBuildsUsed() - preparedBefore;
        }
        state.ResumeTiming();
    }
    if (!ok) {
        state.SkipWithError("the preloaded level was not activated by F2");
        return;
    }
    const double n = double(state.iterations());
    state.counters["f2_frame_ms"] = pressSeconds / n * 1e3;
    state.counters["activating_frame_ms"] = activateSeconds / n * 1e3;
    state.counters["load_wait_ms"] = waitSeconds / n * 1e3;
    state.counters["nav_builds"] = builds / n;
    state.counters["nav_built_ahead"] = preparedUsed / n;
}

} // namespace

BENCHMARK_CAPTURE(BM_NextActivation, race_to_race, "Race")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_NextActivation, race_to_puzzle, "Lights1")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
