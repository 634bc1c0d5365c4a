// The game's own pattern files: every one must load, and each must feel like
// what it is named after.
#include "engine/haptics/AhapPattern.h"

#include "tests/engine/haptics/HapticTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace sb {
namespace {

namespace fs = std::filesystem;

// Files are keyed by stem, so "stars.ahap" becomes "stars". A file that fails to parse is reported
// and left out, and the loop goes on, so one run names all the broken files. Subfolders are not
// searched.
std::map<std::string, AhapPattern> loadAll(LogCapture& log) {
    std::map<std::string, AhapPattern> out;
    fs::path dir = fs::path(test::sourceDir()) / "data" / "haptics";
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ahap") continue;
        std::string name = entry.path().stem().string();
        std::string text = test::readFile(entry.path().string());
        auto p = parseAhap(name, std::string_view(text));
        // The parser's last log message serves as the failure reason; the empty check matters
        // because back() on an empty list is undefined.
        EXPECT_TRUE(p.has_value()) << name << ": " << (log.lines().empty() ? "" : log.lines().back().text);
        if (p) out.emplace(name, std::move(*p));
    }
    return out;
}

class HapticDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        // Runs again before each test, so the tests share no state and the log holds just this
        // load's messages.
        patterns = loadAll(log);
    }
    LogCapture log;
    std::map<std::string, AhapPattern> patterns;
};

TEST_F(HapticDataTest, EveryFileLoadsCleanly) {
    // Counts lines of any level, so a file that parses but logs a warning fails here too.
    EXPECT_EQ(log.lines().size(), 0u);
    for (const char* name : {"stamp", "stars", "money_shower", "splash"}) EXPECT_EQ(patterns.count(name), 1u) << name;
    for (const auto& [name, p] : patterns) {
        EXPECT_FALSE(p.events.empty()) << name;
        // Feedback for a tap or a reward, not a ringtone.
        EXPECT_LE(p.duration(), 1.5) << name;
    }
}

TEST_F(HapticDataTest, StampOpensWithOneStrongSharpHit) {
    // at() throws if the file did not load, which fails this test without stopping the others.
    const AhapPattern& p = patterns.at("stamp");
    ASSERT_GE(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].type, AhapEventType::Transient);
    EXPECT_DOUBLE_EQ(p.events[0].time, 0.0);
    EXPECT_GE(p.playedIntensity(p.events[0]), 0.9f);
    EXPECT_GE(p.playedSharpness(p.events[0]), 0.7f);
    // With the opening hit at 0.9 or more, later events stay over 0.3 weaker.
    for (std::size_t i = 1; i < p.events.size(); ++i) EXPECT_LT(p.playedIntensity(p.events[i]), 0.6f);
}

TEST_F(HapticDataTest, StarsRiseWithTheStarReveal) {
    const AhapPattern& p = patterns.at("stars");
    ASSERT_EQ(p.events.size(), 3u);
    const double times[] = {0.5, 0.7, 0.9};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.events[i].type, AhapEventType::Transient);
        EXPECT_DOUBLE_EQ(p.events[i].time, times[i]);
        // The first tap has no predecessor, and i - 1 would wrap around at zero.
        if (i > 0) {
            EXPECT_GT(p.playedIntensity(p.events[i]), p.playedIntensity(p.events[i - 1]));
        }
    }
}

TEST_F(HapticDataTest, MoneyShowerIsAFastRunOfLightTaps) {
    const AhapPattern& p = patterns.at("money_shower");
    ASSERT_GE(p.events.size(), 6u);
    for (std::size_t i = 0; i < p.events.size(); ++i) {
        EXPECT_EQ(p.events[i].type, AhapEventType::Transient);
        EXPECT_LE(p.playedIntensity(p.events[i]), 0.5f);
        if (i > 0) {
            EXPECT_LE(p.events[i].time - p.events[i - 1].time, 0.1);
        }
    }
}

TEST_F(HapticDataTest, SplashRumbleDiesAway) {
    const AhapPattern& p = patterns.at("splash");
    const AhapEvent* rumble = nullptr;
    // Keeps the last continuous event. The pointer stays valid because the fixture owns the
    // pattern.
    for (const AhapEvent& e : p.events)
        if (e.type == AhapEventType::Continuous) rumble = &e;
    ASSERT_NE(rumble, nullptr);
    double end = rumble->time + rumble->duration;
    // The scale is asked for at times on the pattern's clock, so the rumble's own start is added
    // to its offsets.
    EXPECT_FLOAT_EQ(p.intensityScaleAt(rumble->time), 1.0f);
    EXPECT_LT(p.intensityScaleAt(rumble->time + rumble->duration / 2), 1.0f);
    EXPECT_FLOAT_EQ(p.intensityScaleAt(end), 0.0f);
}

} // namespace
} // namespace sb
