// The load worker, on both of its implementations: this file is built once with
// the desktop's thread (engine_core_tests) and once with the browser's slices
// (load_worker_slices_tests, which compiles engine/core/web/LoadWorkerSlices.cpp
// on its own), so the browser's scheduling is tested on the desktop too.
#include "engine/core/LoadWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

std::vector<LoadWorker::Step> recordSteps(std::string& out, int n) {
    std::vector<LoadWorker::Step> steps;
    for (int i = 0; i < n; ++i) steps.push_back([&out, i] { out += char('a' + i); });
    return steps;
}

TEST(LoadWorker, RunsEveryStepInOrderByTheTimeItFinishes) {
    for (int n : {0, 1, 5}) {
        std::string order;
        LoadWorker w;
        EXPECT_FALSE(w.running());
        w.start(recordSteps(order, n));
        w.finish();
        EXPECT_FALSE(w.running()) << n << " steps";
        EXPECT_EQ(order, std::string("abcde").substr(0, size_t(n)));
        w.finish(); // a second finish has nothing left to do
        EXPECT_EQ(order.size(), size_t(n));
    }
}

TEST(LoadWorker, ANewListRunsAfterTheOldOneIsDone) {
    std::string order;
    LoadWorker w;
    w.start(recordSteps(order, 3));
    w.start(recordSteps(order, 2)); // the first list ends before the second starts
    w.finish();
    EXPECT_EQ(order, "abcab");
}

TEST(LoadWorker, GoingAwayFinishesItsSteps) {
    std::string order;
    {
        LoadWorker w;
        w.start(recordSteps(order, 4));
    }
    EXPECT_EQ(order, "abcd");
}

TEST(LoadWorker, WithoutThreadsEachFrameBoundaryRunsOneStep) {
    if constexpr (kHasThreads) GTEST_SKIP() << "a thread runs the steps on its own";
    std::string order;
    LoadWorker w;
    w.start(recordSteps(order, 3));
    EXPECT_EQ(order, ""); // nothing runs in the caller's frame
    for (const char* expected : {"a", "ab", "abc"}) {
        EXPECT_TRUE(w.running());
        w.advance();
        EXPECT_EQ(order, expected);
    }
    EXPECT_FALSE(w.running());
    w.advance(); // past the end: nothing
    EXPECT_EQ(order, "abc");
}

TEST(LoadWorker, WithAThreadTheStepsNeedNoFrames) {
    if constexpr (!kHasThreads) GTEST_SKIP() << "without threads the frames run the steps";
    std::string order;
    LoadWorker w;
    w.start(recordSteps(order, 3));
    w.finish(); // only waits: advance() was never called
    EXPECT_EQ(order, "abc");
}

} // namespace
} // namespace sb
