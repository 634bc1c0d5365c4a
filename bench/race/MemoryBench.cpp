// Memory over long runs, in the game's own world:
//  - a headless run that draws every frame (as any --screenshot run does) for
//    3,600 frames from the loader, with a picture at the end: the process's peak
//    resident memory (goal: under 250 MB) and its growth after the first 600 frames;
//  - 1,000 level switches by "next" (F2, the development key) through the shipped
//    levels without drawing (the race among them throughout): resident memory growth from the 100th switch to the
//    last (goal: under 1 MB);
//  - 300 switches from the bomb level to itself (goal: flat).
// Resident memory is the kernel's figure for this process (/proc/self/statm and
// the peak from getrusage); run the program alone, the drawn run first.
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

double residentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

sb::GameWorldOptions options() {
    sb::Log::setEcho(false);
    sb::GameWorldOptions o;
    o.dataDir = (std::filesystem::path(SB_SOURCE_DIR) / "data").string();
    o.analyticsSession = "bench";
    return o;
}

void BM_DrawnRun3600Frames(benchmark::State& state) {
    for (auto _ : state) {
        sb::GameWorldOptions o = options();
        o.drawing = sb::Drawing::Offscreen;
        sb::GameWorld world(o);
        if (!world.drawingReady() || !world.start(0)) {
            state.SkipWithError("no off-screen drawing or the loader did not start");
            return;
        }
        world.frames(600);
        const double after600 = residentMb();
        world.frames(3000);
        const std::string shot = (std::filesystem::temp_directory_path() / "sb-memory-bench.png").string();
        if (!world.screenshot(shot)) state.SkipWithError("the picture could not be written");
        std::filesystem::remove(shot);
        state.counters["rss_growth_after_600_mb"] = residentMb() - after600;
        state.counters["peak_rss_mb"] = peakMb();
    }
}

void BM_SwitchSoak1000(benchmark::State& state) {
    for (auto _ : state) {
        sb::GameWorld world(options());
        sb::Engine& engine = world.engine();
        // Once every level has been played the game replays from the second level
        // on: the race is listed there again so that the soak keeps switching
        // through it, the heaviest level, and not only through the puzzles.
        engine.setBuildList({{"scenes/Loader.json", "Loader"},
                             {"scenes/Race.json", "Race"},
                             {"scenes/Lights1.json", "Lights1"},
                             {"scenes/Race.json", "Race"},
                             {"scenes/Lights2.json", "Lights2"},
                             {"scenes/Lights3.json", "Lights3"}});
        if (!engine.startScene(1)) {
            state.SkipWithError("the first level did not start");
            return;
        }
        world.frames(5);
        double at100 = 0;
        int switches = 0, races = 0;
        for (; switches < 1000; ++switches) {
            if (switches == 100) at100 = residentMb();
            const sb::Scene* before = engine.activeScene();
            engine.input().queueKey("F2", true);
            world.frame();
            engine.input().queueKey("F2", false);
            for (int i = 0; i < 20 && engine.activeScene() == before; ++i) world.frame();
            if (engine.activeScene() == before) break;
            if (engine.activeScene()->name() == "Race") ++races;
            world.frames(3); // activation, first frames, the next level loading
        }
        state.counters["switches"] = switches;
        state.counters["to_the_race"] = races;
        state.counters["rss_growth_from_100th_mb"] = residentMb() - at100;
        if (switches < 1000) state.SkipWithError("a switch by F2 did not happen");
    }
}

// 300 switches from the bomb level to itself, each played for a second (its
// characters come up, their parts told to ignore each other): resident memory
// growth from the 50th switch to the last (goal: flat), and the ignored pairs the
// physics world still holds at the end (only the last visit's).
void BM_BlastSoak300(benchmark::State& state) {
    for (auto _ : state) {
        sb::GameWorld world(options());
        sb::Engine& engine = world.engine();
        engine.setBuildList({{"scenes/Loader.json", "Loader"}, {"scenes/Blast.json", "Blast"}});
        double at50 = 0;
        int switches = 0, firstPairs = 0;
        for (; switches < 300; ++switches) {
            if (switches == 50) at50 = residentMb();
            if (!engine.startScene(1)) break;
            world.frames(60);
            if (switches == 0) firstPairs = world.physics()->ignoredPairCount();
        }
        state.counters["switches"] = switches;
        state.counters["rss_growth_from_50th_mb"] = residentMb() - at50;
        state.counters["ignored_pairs_first"] = firstPairs;
        state.counters["ignored_pairs_last"] = world.physics()->ignoredPairCount();
        if (switches < 300) state.SkipWithError("the bomb level did not start");
    }
}

} // namespace

BENCHMARK(BM_DrawnRun3600Frames)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SwitchSoak1000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BlastSoak300)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
