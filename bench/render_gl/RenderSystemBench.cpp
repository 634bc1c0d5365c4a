// Cost of turning a level-sized scene into a frame: 400 renderers (shared and
// own materials, some see-through, a few animated), line strips and a circle
// outline, 300 live particles, world texts and an interface canvas. Once the
// frame's lists have grown, a steady frame should allocate nothing: each
// benchmark reports heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/common/HeapCount.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/DirectionalLightRef.h"
#include "engine/render/LineStripRef.h"
#include "engine/render/MeshFilterRef.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RendererRef.h"
#include "engine/render/WorldTextRef.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace sb {
namespace {

// Holds one engine, its interface and render systems, and a fixed scene built in the constructor,
// so every benchmark measures the same load. The engine is declared first because both systems are
// constructed from it, and members are destroyed in reverse order, which lets the engine outlive
// them.
struct Level {
    // The lambda is called on the spot, so the member initialiser can change two fields and leave
    // the rest of the config at its defaults. The size matches the headless GL context used below.
    Engine engine{[] {
        EngineConfig c;
        c.screenWidth = 540;
        c.screenHeight = 960;
        return c;
    }()};
    UiSystem ui{engine};
    RenderSystem render{engine};
    std::unique_ptr<MaterialRef> shared[3];

    Level() {
        Log::setEcho(false);
        engine.addSystem(&ui);
        engine.addSystem(&render);
        Scene& s = engine.startEmptyScene("Bench");
        SceneObject* cam = s.createObject("Main Camera");
        cam->transform().setPosition({0, 12, -30});
        cam->transform().setEulerAngles({20, 0, 0});
        cam->addComponent<ViewCamera>()->isMain = true;
        s.createObject("Sun")->addComponent<DirectionalLightRef>();
        // Level owns these materials and the renderers get plain pointers to them, so they have to
        // stay alive for as long as frames are drawn. Only the third has an alpha below 1.
        for (int i = 0; i < 3; ++i) {
            shared[i] = std::make_unique<MaterialRef>();
            shared[i]->setColor({0.3f * float(i + 1), 0.5f, 0.2f, i == 2 ? 0.5f : 1.0f});
        }
        const BuiltinMesh kinds[] = {BuiltinMesh::Box, BuiltinMesh::Sphere, BuiltinMesh::Capsule,
                                     BuiltinMesh::Cylinder};
        // Twenty groups of twenty pieces give the 400 renderers. Groups stand five to a row, 6
        // units apart: group 7 lands at x = 2 * 6 - 12 = 0 and z = 1 * 6 = 6.
        for (int g = 0; g < 20; ++g) {
            SceneObject* group = s.createObject("Group" + std::to_string(g));
            group->transform().setPosition({float(g % 5) * 6 - 12, 0, float(g / 5) * 6});
            // Picks groups 0, 4, 8, 12 and 16. The pieces don't exist yet at this point, so the
            // clip can refer to its target only by path.
            if (g % 4 == 0) addBlink(*group);
            for (int i = 0; i < 20; ++i) {
                SceneObject* o = s.createObject("Piece" + std::to_string(i), &group->transform());
                // The row comes from an integer division before the cast: piece 7 sits at x = 0, y
                // = 1.
                o->transform().setLocalPosition({float(i % 5) - 2, float(i / 5), 0});
                o->addComponent<MeshFilterRef>()->setBuiltin(kinds[i % 4]);
                auto* r = o->addComponent<RendererRef>();
                r->setSharedMaterial(shared[size_t(i % 3)].get());
                // Pieces 0, 5, 10 and 15 take a material of their own, 80 across the level, which
                // adds to the three shared ones.
                if (i % 5 == 0) r->material()->setColor({1, 0, 0, 1});
            }
            auto* line = group->addComponent<LineStripRef>();
            line->points = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}};
            line->worldSpace = false;
            auto* label = s.createObject("Label", &group->transform())->addComponent<WorldTextRef>();
            label->text = "Rival " + std::to_string(g);
        }
        SceneObject* blast = s.createObject("Blast");
        blast->addComponent<LineStripRef>();
        blast->addComponent<CircleOutline>()->setRadius(5, 5);
        // Each emitter settles at 100 particles a second times a 1 second life = 100 alive, under
        // its cap of 200, so the three together hold about 300.
        for (int e = 0; e < 3; ++e) {
            auto* fx = s.createObject("Fx" + std::to_string(e))->addComponent<ParticleEmitter>();
            fx->rateOverTime = 100;
            fx->startLifetime = 1;
            fx->maxParticles = 200;
        }
        SceneObject* canvas = s.createObject("Canvas");
        canvas->addComponent<Canvas>();
        for (int i = 0; i < 10; ++i) {
            SceneObject* el = s.createObject("Item" + std::to_string(i), &canvas->transform());
            auto* rect = el->addComponent<UiRect>();
            rect->offset = {0, float(i) * 120 - 600};
            rect->size = {600, 100};
            el->addComponent<UiImage>();
            el->addComponent<UiText>()->text = "Level " + std::to_string(i + 1);
        }
    }
    // Runs before any member is destroyed, so the engine lets go of both systems while they still
    // exist.
    ~Level() {
        engine.removeSystem(&render);
        engine.removeSystem(&ui);
    }

    // Names tie the parts together: the state finds its clip by the string "Blink", and the
    // binding finds its piece by the path "Piece0", so renaming one side alone breaks the link.
    static void addBlink(SceneObject& group) {
        auto* anim = group.addComponent<AnimController>();
        AnimClip clip;
        clip.name = "Blink";
        clip.length = 1;
        clip.loop = true;
        AnimCurveBinding b;
        b.path = "Piece0";
        b.target = AnimTarget::Material;
        b.material = "_EmissionStrength";
        b.component = -1;
        b.curve = Curve::line(0, 0, 1, 4);
        clip.curves = {b};
        anim->clips = {clip};
        AnimState st;
        st.name = "Blink";
        st.clip = "Blink";
        AnimLayer layer;
        layer.name = "Base";
        layer.states = {st};
        anim->layers = {layer};
    }

    // Only the draw step, so the numbers are this system's (and the renderer's).
    void draw() { render.draw(*engine.activeScene()); }
};

// Call it straight after the timed loop, since any allocation made in between would be charged to
// the frames. The result is an average: 5 allocations over 1,000 iterations show as 0.005, so even
// a small fraction means that not every frame was free of them.
void reportAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/frame"] =
        benchmark::Counter(double(sbbench::heapAllocations() - before) / double(state.iterations()));
}

void BM_FillFrame(benchmark::State& state) {
    Level level;
    // Two simulated seconds, twice a particle's life, and enough frames for the lists to grow
    // before counting starts.
    for (int i = 0; i < 120; ++i) level.engine.frame(1.0 / 60); // particles reach their steady count
    const long long before = sbbench::heapAllocations();
    for (auto _ : state) {
        // The engine is not stepped here, so every iteration refills the lists from the same scene
        // state, with no renderer attached.
        level.draw();
        benchmark::DoNotOptimize(level.render.frame().meshes.data());
    }
    reportAllocations(state, before);
    state.counters["meshes"] = double(level.render.frame().meshes.size());
    state.counters["particles"] = double(level.render.frame().particles.size());
}
BENCHMARK(BM_FillFrame)->Unit(benchmark::kMicrosecond);

void BM_FillAndDrawHeadless(benchmark::State& state) {
    auto context = GlContext::createHeadless(540, 960);
    if (!context) {
        state.SkipWithError("no headless GL context");
        return;
    }
    // Declared after the context and before the level, so it is destroyed after the level that
    // draws through it and before the context it was built on.
    Renderer renderer(*context);
    Level level;
    // Attached ahead of the warm-up, so first-use costs of the renderer fall outside the
    // allocation count.
    level.render.setRenderer(&renderer);
    for (int i = 0; i < 120; ++i) level.engine.frame(1.0 / 60);
    const long long before = sbbench::heapAllocations();
    for (auto _ : state) {
        level.draw();
        // Kept inside the loop so that GL work still queued is paid for by the frame that issued
        // it.
        context->finish();
    }
    reportAllocations(state, before);
    state.counters["drawCalls"] = double(renderer.stats().drawCalls);
    level.render.setRenderer(nullptr);
}
BENCHMARK(BM_FillAndDrawHeadless)->Unit(benchmark::kMillisecond);

// A whole engine frame (behaviours, animation, particles, interface and drawing fill).
void BM_EngineFrame(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 120; ++i) level.engine.frame(1.0 / 60);
    const long long before = sbbench::heapAllocations();
    // Each iteration advances the game by a fixed 1/60 s however long it really takes, so
    // particles keep being born and dying while measured.
    for (auto _ : state) level.engine.frame(1.0 / 60);
    reportAllocations(state, before);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sb

// Stays at global scope because the macro defines main.
BENCHMARK_MAIN();
