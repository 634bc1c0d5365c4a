// Cost of breaking a typical crushable prop: a 1,000-triangle sphere cut by five
// random planes, the deepest break a piece goes through.
#include "engine/core/Log.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/Shatter.h"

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

} // namespace

BENCHMARK_MAIN();
