// The analytics queue file through the engine's save writer: lines durable in
// order and traced once written, a torn last line cut off, the file capped and
// rotated, a failing disk reported once, a bounded history in memory.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sb;
namespace fs = std::filesystem;

namespace {

struct AnalyticsQueue : ::testing::Test {
    void SetUp() override {
        Log::setEcho(false);
        dir = fs::temp_directory_path() /
              ("sb-analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Trace::setObserver(
            [](void* self, const nlohmann::json& l) { static_cast<AnalyticsQueue*>(self)->trace.push_back(l); }, this);
    }
    void TearDown() override {
        Trace::setObserver(nullptr, nullptr);
        fs::remove_all(dir);
    }
    std::vector<nlohmann::json> lines(const std::string& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / file);
        for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l, nullptr, false));
        return out;
    }
    int traced() const {
        int n = 0;
        for (auto& l : trace) n += l["event"] == "analytics";
        return n;
    }
    fs::path dir;
    std::vector<nlohmann::json> trace;
};

TEST_F(AnalyticsQueue, LinesAreDurableInOrderAndTracedOnceWritten) {
    EngineConfig c;
    Engine e(c);
    e.startEmptyScene();
    Analytics a;
    a.open(dir.string(), "s1", &e.saves());
    a.initialise();
    a.progressionEvent(ProgressionStatus::Start, "1");
    EXPECT_EQ(traced(), 0); // not on disk yet: handed over at the end of the frame
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_EQ(traced(), 2);
    auto q = lines("analytics_queue.jsonl");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["call"], "initialise");
    EXPECT_EQ(q[1]["status"], "start");
    EXPECT_EQ(q[1]["session"], "s1");
}

TEST_F(AnalyticsQueue, ATornLastLineIsCutOffBeforeTheNextIsAppended) {
    std::ofstream(dir / "analytics_queue.jsonl") << R"({"call": "initialise", "session": "old"})"
                                                 << "\n"
                                                 << R"({"call": "progre)";
    Analytics a;
    a.open(dir.string(), "s2");
    a.progressionEvent(ProgressionStatus::Complete, "3");
    auto q = lines("analytics_queue.jsonl");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0]["session"], "old");
    EXPECT_EQ(q[1]["status"], "complete");
}

TEST_F(AnalyticsQueue, TheQueueIsCappedAndRotatedSoTheOldestEventsGo) {
    EngineConfig c;
    Engine e(c);
    e.startEmptyScene();
    Analytics a;
    a.open(dir.string(), "s3", &e.saves());
    const int events = 8000; // about 100 bytes each: past twice the cap
    for (int i = 0; i < events; ++i) {
        a.progressionEvent(ProgressionStatus::Start, std::to_string(i));
        if (i % 500 == 0) e.frame(1.0 / 60);
    }
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    auto size = [&](const char* f) { return fs::exists(dir / f) ? (long long)fs::file_size(dir / f) : 0; };
    EXPECT_LE(size("analytics_queue.jsonl"), Analytics::kQueueCap);
    EXPECT_LE(size("analytics_queue.1.jsonl"), Analytics::kQueueCap);
    EXPECT_GT(size("analytics_queue.1.jsonl"), 0);
    // The newest event is the last line; the oldest ones are gone.
    auto q = lines("analytics_queue.jsonl");
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back()["name"], std::to_string(events - 1));
    EXPECT_NE(lines("analytics_queue.1.jsonl").front()["name"], "0");
    // The history in memory is bounded too.
    EXPECT_EQ(a.sent().size(), Analytics::kHistory);
    EXPECT_EQ(a.sent().back()["name"], std::to_string(events - 1));
}

TEST_F(AnalyticsQueue, AFailingWriteIsReportedOnceAndTriedAgain) {
    fs::create_directories(dir / "analytics_queue.jsonl"); // a folder where the file should be
    LogCapture log;
    EngineConfig c;
    Engine e(c);
    e.startEmptyScene();
    Analytics a;
    a.open(dir.string(), "s4", &e.saves());
    for (int i = 0; i < 5; ++i) {
        a.progressionEvent(ProgressionStatus::Start, std::to_string(i));
        e.frame(1.0 / 60);
    }
    e.frame(1.0 / 60);
    EXPECT_EQ(log.count(LogLevel::Error, "analytics"), 1);
    EXPECT_EQ(traced(), 0);
    fs::remove(dir / "analytics_queue.jsonl");
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_EQ(traced(), 5);
    EXPECT_EQ(lines("analytics_queue.jsonl").size(), 5u);
    EXPECT_EQ(log.count(LogLevel::Error, "analytics"), 1);
}

} // namespace
