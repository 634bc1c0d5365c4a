// Headless drawing cost on the default portrait screen: a world of 500 lit
// meshes (some see-through), and an interface with many labels. Each also
// reports heap allocations per steady frame, which should be zero.
#include <benchmark/benchmark.h>

#include "bench/common/HeapCount.h"

#include "engine/core/Log.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/Renderer.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace sb {
namespace {

// The cube has side 1, and each face gets four corners of its own (24 in all), because a corner
// shared between faces could hold only one normal.
MeshData makeCube() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> idx;
    for (const Vec3& n : normals) {
        // u must not lie along n, or the cross product would be zero, so the two y faces take x
        // and the rest take y. For n = (0, 0, 1), v is (-1, 0, 0) and the first corner is (0.5,
        // -0.5, 0.5).
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = Vec3::cross(n, u);
        // Read before the corners go in, so it is the index of this face's first corner: 0, 4, and
        // so on up to 20.
        const uint32_t b = uint32_t(m.positions.size());
        for (Vec3 c : {n - u - v, n + u - v, n + u + v, n - u + v}) m.positions.push_back(c * 0.5f);
        m.normals.insert(m.normals.end(), 4, n);
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    m.subMeshes.push_back(idx);
    return m;
}

GlContext& context() {
    // Made on the first call and shared by both benchmarks; being static, it outlives their local
    // renderers.
    static std::unique_ptr<GlContext> ctx = GlContext::createHeadless();
    return *ctx;
}

void runFrames(benchmark::State& state, Renderer& renderer, const RenderFrame& frame) {
    renderer.draw(frame); // first frame uploads meshes and glyphs
    context().finish();
    long long before = sbbench::heapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        renderer.draw(frame);
        context().finish();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(sbbench::heapAllocations() - before) / double(frames ? frames : 1);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
}

void BM_Draw500Meshes(benchmark::State& state) {
    Log::setEcho(false);
    Renderer renderer(context());
    MeshData cube = makeCube();
    RenderFrame frame;
    frame.camera.position = {0, 0, -5};
    for (int i = 0; i < 500; ++i) {
        RenderMaterial m;
        m.color = {0.3f + (i % 7) * 0.1f, 0.5f, 1.0f - (i % 5) * 0.15f, 0.6f};
        m.transparent = i % 10 == 0;
        // 20 columns by 25 rows give each cube its own place, at depth 10, 12 or 14: cube 47 lands
        // at (-3, -10, 14).
        const Vec3 at{float(i % 20) - 10, float((i / 20) % 25) - 12, 10 + float(i % 3) * 2};
        frame.addMesh(&cube, 1, Mat4::trs(at, Quat::fromEuler(i * 7.0f, i * 13.0f, 0), {0.6f, 0.6f, 0.6f}), m);
    }
    runFrames(state, renderer, frame);
}
BENCHMARK(BM_Draw500Meshes)->Unit(benchmark::kMillisecond);

void BM_DrawInterfaceWithText(benchmark::State& state) {
    Log::setEcho(false);
    Renderer renderer(context());
    RenderFrame frame;
    for (int i = 0; i < 60; ++i) {
        // Three columns by 20 rows; the last box ends at x = 1040, y = 1850.
        const ScreenRect r{40.0f + (i % 3) * 340, 60.0f + (i / 3) * 90, 320, 80};
        frame.addUiRect(r, {0.1f, 0.1f, 0.3f, 0.8f});
        UiDraw& bar = frame.addUiImage(r, {1, 0.6f, 0, 1});
        // Even bars are horizontal with fills 0 to 0.8, odd ones radial with fills 0.1 to 0.9.
        bar.fill = (i % 10) / 10.0f;
        bar.fillMethod = i % 2 ? FillMethod::Radial : FillMethod::Horizontal;
        frame.addUiText(r, "Level " + std::to_string(i) + " complete", 30, {1, 1, 1, 1}, TextAlignH::Center,
                        TextAlignV::Middle);
    }
    runFrames(state, renderer, frame);
}
BENCHMARK(BM_DrawInterfaceWithText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sb

BENCHMARK_MAIN();
