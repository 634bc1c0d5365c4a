/*
 * Drives coroutine sequences, delayed calls by name and event lists through a real Engine, one
 * fixed 1/60 s frame at a time. The fixture gives each test a fresh engine with an empty scene and
 * one Recorder that starts the sequences. Results come back through pointers handed to the
 * coroutines, through listeners, or through the shared journal that Recorder operations write to.
 */
#include "CoreTestTypes.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace sb;
using sbtest::journal;
using sbtest::Recorder;

namespace {
// Has no end of its own: it runs until its handle is stopped or its owner is destroyed. It counts
// before it waits, so the first count needs no frame. The integer must outlive the sequence.
Task countFrames(int* n) {
    for (;;) {
        ++*n;
        co_await WaitFrame{};
    }
}

// The caller sets the target to a negative value first and takes any later value as the sign that
// the wait is over.
Task waitThenMark(float seconds, double* at, Engine* e) {
    co_await WaitSeconds{seconds};
    *at = e->time().time;
}

Task endOfFrame(std::vector<std::string>* log) {
    log->push_back("before");
    co_await WaitEndOfFrame{};
    log->push_back("end-of-frame");
}

// The scene and owner are plain pointers into what the engine holds, so a test that destroys the
// owner must not use it after the frame ends.
struct SequenceTest : ::testing::Test {
    void SetUp() override {
        journal().clear();
        Log::setEcho(false);
        scene = &engine.startEmptyScene();
        owner = scene->createObject("Owner")->addComponent<Recorder>();
    }
    Engine engine;
    Scene* scene = nullptr;
    Recorder* owner = nullptr;
};
} // namespace

TEST_F(SequenceTest, FirstStepRunsAtOnceThenOncePerFrame) {
    int n = 0;
    TaskHandle h = owner->startSequence(countFrames(&n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(h.running());
    for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60);
    EXPECT_EQ(n, 6);
    h.stop();
    engine.frame(1.0 / 60);
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(h.running());
}

TEST_F(SequenceTest, WaitsAreInGameTimeAndStretchUnderSlowMotion) {
    double at = -1;
    // Each frame adds 1/60 * 0.5 = 1/120 s of game time, so 0.5 s takes 60 frames.
    engine.time().timeScale = 0.5f;
    owner->startSequence(waitThenMark(0.5f, &at, &engine));
    int frames = 0;
    // The cap turns a wait that never ends into a failed check, not a hung test.
    while (at < 0 && frames < 1000) {
        engine.frame(1.0 / 60);
        ++frames;
    }
    // 0.5 s of game time at half speed is about 60 real frames.
    EXPECT_NEAR(frames, 60, 2);
    EXPECT_GE(at, 0.5);
}

TEST_F(SequenceTest, SequencesStopWhenTheirBehaviourIsDestroyed) {
    int n = 0;
    TaskHandle h = owner->startSequence(countFrames(&n));
    scene->destroy(&owner->object());
    engine.frame(1.0 / 60); // still resumes this frame: the destroy happens at its end
    // Taken after the frame that carries out the destroy, so the check allows that last resume and
    // forbids later ones.
    int after = n;
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(n, after);
    EXPECT_FALSE(h.running());
}

TEST_F(SequenceTest, EndOfFrameWaitsResumeAfterLateUpdate) {
    std::vector<std::string> log;
    owner->startSequence(endOfFrame(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    engine.frame(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "end-of-frame"}));
}

TEST_F(SequenceTest, DelayedCallsByNameEachScheduleTheirOwnRun) {
    owner->invoke("Ping", 0.1f);
    owner->invoke("Ping", 0.2f);
    // Nine frames reach 0.15 s, past the first delay of 0.1 s but short of 0.2 s; nine more reach
    // 0.3 s. The second request must not replace the first.
    for (int i = 0; i < 9; ++i) engine.frame(1.0 / 60); // 0.15 s
    int pings = 0;
    for (auto& l : journal()) pings += l == "r:Ping";
    EXPECT_EQ(pings, 1);
    for (int i = 0; i < 9; ++i) engine.frame(1.0 / 60);
    pings = 0;
    for (auto& l : journal()) pings += l == "r:Ping";
    EXPECT_EQ(pings, 2);
}

TEST_F(SequenceTest, UnknownDelayedCallLogsOneError) {
    LogCapture log;
    owner->invoke("NoSuchOperation", 0.1f);
    // No frame has run, so the name is looked up when the call is made, not when it falls due.
    EXPECT_EQ(log.count(LogLevel::Error, "NoSuchOperation"), 1);
}

TEST_F(SequenceTest, EventListenersRunBindingsFirstThenInOrderAdded) {
    auto* target = scene->createObject("T")->addComponent<Recorder>();
    target->label = "t";
    EventBinding b;
    b.target = Ref<Behaviour>(target);
    b.op = target->typeInfo()->findOp("Ping");
    owner->onPing.bindings().push_back(b);
    std::vector<int> order;
    owner->onPing.addListener([&] { order.push_back(1); });
    owner->onPing.addListener([&] {
        order.push_back(2);
        // Adding while invoking must not break the walk.
        owner->onPing.addListener([&] { order.push_back(3); });
    });
    journal().clear();
    owner->onPing.invoke();
    EXPECT_EQ(journal(), (std::vector<std::string>{"t:Ping"}));
    // The listener added during the walk is kept out of that walk, so 3 is missing.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Replacing the list drops the scene-data bindings.
    owner->onPing = EventList{};
    journal().clear();
    owner->onPing.invoke();
    EXPECT_TRUE(journal().empty());
}

TEST_F(SequenceTest, EventWithAnArgumentPassesItToDynamicBindings) {
    Event<int> e;
    EventBinding b;
    b.target = Ref<Behaviour>(owner);
    b.op = owner->typeInfo()->findOp("Add");
    // Makes the binding take the value given to invoke, here 5, instead of a fixed one from the
    // scene data.
    b.dynamic = true;
    e.bindings().push_back(b);
    int seen = 0;
    e.addListener([&](int v) { seen = v; });
    e.invoke(5);
    EXPECT_EQ(owner->value, 5);
    EXPECT_EQ(seen, 5);
    // A destroyed target is skipped safely.
    scene->destroy(&owner->object());
    // Destruction takes effect at the end of a frame, so one must run before the target is really
    // gone.
    engine.frame(1.0 / 60);
    e.invoke(1);
    // The plain listener still runs, so a dead target skips only its own binding.
    EXPECT_EQ(seen, 1);
}
