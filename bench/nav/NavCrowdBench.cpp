// Race-like navigation load: eight rivals on a 12 x 200 strip with obstacles,
// stepped at 50 Hz. Also counts heap allocations per step, which must stay at
// zero for a steady-state frame.
#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorld.h"

#include <benchmark/benchmark.h>

#include "bench/common/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using sb::Vec3;

constexpr float kStep = 0.02f;
constexpr float kHalfWidth = 6.0f;
constexpr float kLength = 200.0f;
constexpr int kRivals = 8;

sb::Mat4 placedAt(Vec3 p) { return sb::Mat4::trs(p, sb::Quat::identity(), Vec3::one()); }

// The water strip and a staggered set of obstacles, fixed so every run is alike.
sb::NavGeometry raceCourse() {
    sb::NavGeometry course;
    const std::vector<Vec3> strip = {
        {-kHalfWidth, 0, 0}, {-kHalfWidth, 0, kLength}, {kHalfWidth, 0, kLength}, {kHalfWidth, 0, 0}};
    course.addTriangles(strip, std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    for (int i = 0; i < 12; ++i) {
        const float z = 20.0f + i * 14.0f;
        const float x = (i % 3 - 1) * 3.5f;
        course.addBox(placedAt({x, 0.5f, z}), {1.5f, 0.5f, 0.75f}, false);
    }
    return course;
}

struct Race {
    sb::NavWorld world;
    std::vector<sb::NavAgentId> rivals;
    std::vector<float> goalZ;

    explicit Race(bool updatePosition) {
        world.build(raceCourse());
        sb::NavAgentSettings settings;
        settings.speed = 6.0f;
        settings.updatePosition = updatePosition;
        for (int i = 0; i < kRivals; ++i) {
            const float x = -4.5f + i * (9.0f / (kRivals - 1));
            rivals.push_back(world.addAgent({x, 0, 3.0f}, settings));
            goalZ.push_back(kLength - 3.0f);
            world.setDestination(rivals.back(), {x, 0, goalZ.back()});
        }
    }

    // Rivals that reach one end race back to the other, so the load never stops.
    void turnArrivals() {
        for (size_t i = 0; i < rivals.size(); ++i) {
            if (world.pathPending(rivals[i]) || world.hasPath(rivals[i])) continue;
            goalZ[i] = kLength - goalZ[i];
            Vec3 p = world.nextPosition(rivals[i]);
            world.setDestination(rivals[i], {p.x, 0, goalZ[i]});
        }
    }
};

void BM_RaceCrowdStep(benchmark::State& state) {
    sb::Log::setEcho(false);
    const bool followByCaller = state.range(0) != 0;
    Race race(!followByCaller);
    std::vector<Vec3> objects(race.rivals.size());
    for (size_t i = 0; i < objects.size(); ++i) objects[i] = race.world.position(race.rivals[i]);
    // Settle into steady state before measuring.
    for (int i = 0; i < 100; ++i) race.world.step(kStep);

    const long long before = sbbench::heapAllocations();
    long long steps = 0;
    for (auto _ : state) {
        race.world.step(kStep);
        for (size_t i = 0; i < race.rivals.size(); ++i) {
            if (followByCaller) {
                // What a rival does: ease its own object towards the agent's plan.
                const Vec3 next = race.world.nextPosition(race.rivals[i]);
                objects[i] = Vec3::lerp(objects[i], next, kStep * 6.0f);
                race.world.setPosition(race.rivals[i], objects[i]);
            } else {
                objects[i] = race.world.position(race.rivals[i]);
            }
        }
        benchmark::DoNotOptimize(objects.data());
        if (++steps % 50 == 0) race.turnArrivals();
    }
    state.counters["allocs_per_step"] =
        benchmark::Counter(double(sbbench::heapAllocations() - before) / double(steps ? steps : 1));
    state.counters["agents"] = kRivals;
}
BENCHMARK(BM_RaceCrowdStep)->Arg(0)->Arg(1)->ArgName("callerMoves");

void BM_BuildRaceCourse(benchmark::State& state) {
    sb::Log::setEcho(false);
    const sb::NavGeometry course = raceCourse();
    for (auto _ : state) {
        sb::NavMesh mesh = sb::NavMeshBuilder::build(course);
        benchmark::DoNotOptimize(mesh.polygonCount());
    }
}
BENCHMARK(BM_BuildRaceCourse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
