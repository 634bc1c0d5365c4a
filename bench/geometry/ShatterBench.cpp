// Cost of breaking a typical crushable prop: a 1,000-triangle sphere cut by five
// random planes, the deepest break a piece goes through. Also the per-step cost of
// re-cutting a ground shape around a moving round hole.
#include "engine/core/Log.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/Shatter.h"
#include "engine/geometry/Triangulate.h"

#include <cmath>

#include <benchmark/benchmark.h>

namespace {

void shatterSphere(benchmark::State& state) {
    sb::Log::setEcho(false);
    sb::MeshData sphere = sb::makeUvSphere(0.5f, 21, 25); // 2 * 25 * 20 = 1,000 triangles
    uint64_t seed = 1;
    size_t pieces = 0;
    for (auto _ : state) {
        auto result = sb::shatter(sphere, int(state.range(0)), seed++);
        pieces += result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["triangles"] = double(sphere.triangleCount());
    state.counters["pieces"] = benchmark::Counter(double(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(shatterSphere)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void triangulateGroundWithHole(benchmark::State& state) {
    sb::Log::setEcho(false);
    sb::Path2D ground{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, hole;
    int points = int(state.range(0));
    for (int i = 0; i < points; ++i) {
        float a = 2 * sb::kPi * float(i) / float(points);
        hole.push_back({1.5f * std::cos(a), 1.5f * std::sin(a)});
    }
    float x = 0;
    for (auto _ : state) {
        x = x > 5 ? -5 : x + 0.01f; // the hole moves a little every step
        sb::Path2D moved = hole;
        for (auto& p : moved) p.x += x;
        sb::MeshData mesh = sb::triangulatePaths({ground, moved});
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(triangulateGroundWithHole)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
