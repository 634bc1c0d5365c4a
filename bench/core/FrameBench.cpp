// The frame loop's own cost: 10,000 behaviours with trivial per-frame work,
// 10,000 running timed sequences, and the heap allocations of a steady-state frame.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include "bench/common/HeapCount.h"

namespace {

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

} // namespace

BENCHMARK(BM_Frame10kBehaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame10kSequences)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
