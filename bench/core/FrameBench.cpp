// The frame loop's own cost: behaviours with trivial per-frame work against a bare
// loop of the same virtual calls in the same run, 10,000 running timed sequences,
// the heap allocations of a steady-state frame, and the teardown of a big scene.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/common/HeapCount.h"
#include "bench/core/PlainLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

class Spinner : public sb::Behaviour {
public:
    float angle = 0;
    void onUpdate() override { angle += time().deltaTime * 90; }
};

sb::Task ticker(int* counter) {
    for (;;) {
        ++*counter;
        co_await sb::WaitFrame{};
    }
}

class Sequencer : public sb::Behaviour {
public:
    int ticks = 0;
    void onStart() override { startSequence(ticker(&ticks)); }
};

template <class B>
void runFrames(benchmark::State& state, int count) {
    sb::Log::setEcho(false);
    sb::Engine engine;
    sb::Scene& scene = engine.startEmptyScene("Bench");
    for (int i = 0; i < count; ++i) scene.createObject("o")->addComponent<B>();
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60); // warm up: first frames, lists settle
    long long before = sbbench::heapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        engine.frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(sbbench::heapAllocations() - before) / double(frames ? frames : 1);
    state.counters["behaviours"] = count;
}

void BM_Frame10kBehaviours(benchmark::State& s) { runFrames<Spinner>(s, 10000); }
void BM_Frame10kSequences(benchmark::State& s) { runFrames<Sequencer>(s, 10000); }

// One engine frame against a bare loop of virtual per-frame calls over the
// enabled behaviours, both timed in every iteration: the counter "ratio" is the
// engine's time over the bare loop's. Arguments: behaviours, how many disabled
// (every n-th of them stays enabled).
void BM_FrameVsBareLoop(benchmark::State& state) {
    sb::Log::setEcho(false);
    const int count = int(state.range(0));
    const int disabled = int(state.range(1));
    sb::Engine engine;
    sb::Scene& scene = engine.startEmptyScene("Bench");
    std::vector<sb::Behaviour*> all, enabled;
    for (int i = 0; i < count; ++i) all.push_back(scene.createObject("o")->addComponent<Spinner>());
    const int keepEvery = disabled > 0 ? count / (count - disabled) : 1;
    for (int i = 0; i < count; ++i) {
        if (disabled > 0 && i % keepEvery != 0) all[size_t(i)]->setEnabled(false);
        else enabled.push_back(all[size_t(i)]);
    }
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60);
    sb::Time& time = engine.time();
    double engineSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.frame(1.0 / 60);
        auto t1 = Clock::now();
        for (sb::Behaviour* b : enabled) b->onUpdate();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["enabled"] = double(enabled.size());
    benchmark::DoNotOptimize(time.time);
}

// The plain loop, apart so that instruction counts can name it (callgrind).
[[gnu::noinline]] void plainFrame(const sbbench::PlainTickers& plain, float dt) {
    for (sbbench::PlainTicker* t : plain.tickers) t->tick(dt);
}

// The same loop with the override in sight: the compiler proves it is the only
// one and inlines it, so this loop makes no call at all. Its figure ("inlined_us")
// is the floor of a walk over 16-byte objects, not a dispatch to compare against.
struct InlinedTicker {
    virtual ~InlinedTicker() = default;
    virtual void tick(float dt) = 0;
};
struct InlinedSpinner final : InlinedTicker {
    float angle = 0;
    void tick(float dt) override { angle += dt * 90; }
};
static_assert(sizeof(InlinedSpinner) == 16);

// The same frame against the plainest loop there is (see PlainLoop.h): 16-byte
// objects side by side, one virtual call each doing the same sum. "ratio" is the
// engine's time over the plain loop's; the goal is 1.5 at 10,000 behaviours and 3
// at 100,000.
void BM_FrameVsPlainLoop(benchmark::State& state) {
    sb::Log::setEcho(false);
    const int count = int(state.range(0));
    sb::Engine engine;
    sb::Scene& scene = engine.startEmptyScene("Bench");
    for (int i = 0; i < count; ++i) scene.createObject("o")->addComponent<Spinner>();
    sbbench::PlainTickers plain = sbbench::makePlainTickers(size_t(count));
    std::vector<InlinedSpinner> inlined(static_cast<size_t>(count));
    std::vector<InlinedTicker*> inlinedTickers;
    for (InlinedSpinner& p : inlined) inlinedTickers.push_back(&p);
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60);
    const float dt = engine.time().deltaTime;
    double engineSeconds = 0, plainSeconds = 0, inlinedSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.frame(1.0 / 60);
        auto t1 = Clock::now();
        plainFrame(plain, dt);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        for (InlinedTicker* t : inlinedTickers) t->tick(dt);
        benchmark::ClobberMemory();
        auto t3 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        inlinedSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["plain_us"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
    state.counters["inlined_us"] = inlinedSeconds / n * 1e6;
    benchmark::DoNotOptimize(sbbench::plainAngleSum(plain));
    benchmark::DoNotOptimize(inlined.data());
}

// Unloading a running scene of one trivial behaviour per object: disable and
// destroy calls, out of every list, freed. Timed alone; the build is not.
void BM_SceneTeardown(benchmark::State& state) {
    sb::Log::setEcho(false);
    const int count = int(state.range(0));
    sb::Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        sb::Scene& scene = engine.startEmptyScene("Big");
        for (int i = 0; i < count; ++i) scene.createObject("o")->addComponent<Spinner>();
        engine.frame(1.0 / 60);
        engine.frame(1.0 / 60);
        state.ResumeTiming();
        engine.startEmptyScene("Empty");
    }
    state.counters["behaviours"] = count;
}

// Every root of a running scene destroyed in one frame, each one a trivial
// behaviour and a child: the frame that does it is timed alone. Arguments: objects,
// and whether the destroys are delayed ones that all fall due in that frame. Both
// grow linearly with the number destroyed ("per_object_ns" stays flat).
void BM_DestroyAll(benchmark::State& state) {
    sb::Log::setEcho(false);
    const int count = int(state.range(0));
    const bool delayed = state.range(1) != 0;
    sb::Engine engine;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sb::Scene& scene = engine.startEmptyScene("Big");
        std::vector<sb::SceneObject*> roots;
        for (int i = 0; i < count; ++i) {
            sb::SceneObject* o = scene.createObject("o");
            o->addComponent<Spinner>();
            scene.createObject("c", &o->transform())->addComponent<Spinner>();
            roots.push_back(o);
        }
        engine.frame(1.0 / 60);
        for (sb::SceneObject* o : roots) scene.destroy(o, delayed ? 0.01f : 0.f);
        if (delayed) engine.frame(0.005); // asked for, not yet due
        state.ResumeTiming();
        auto t0 = Clock::now();
        engine.frame(1.0 / 60);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        if (scene.objectCount() != 0) state.SkipWithError("objects left after the destroys");
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
    state.counters["per_object_ns"] = seconds * 1e9 / (double(count) * double(state.iterations()));
}

} // namespace

BENCHMARK(BM_Frame10kBehaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame10kSequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameVsBareLoop)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 9000})
    ->ArgNames({"behaviours", "disabled"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameVsPlainLoop)->Arg(10000)->Arg(100000)->ArgName("behaviours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneTeardown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DestroyAll)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"objects", "delayed"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_MAIN();
