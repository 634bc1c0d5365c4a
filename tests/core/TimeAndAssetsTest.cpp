/*
 * Checks slow motion driven by a TimeManagerScript inside a running engine, and the shared
 * variable assets together with the functions that read them from JSON. The SlowMotion fixture
 * steps frames of a sixtieth of a second, so its tests read the time scale back after a known
 * stretch of real time. The asset tests need no scene: they build variables on the stack, or write
 * small JSON files to a temporary folder, read them back and remove the folder.
 */
#include "core/BoolVariable.h"
#include "core/ENUMLanes.h"
#include "core/FloatReference.h"
#include "core/SlowDownTrigger.h"
#include "core/TimeManagerScript.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sb;

namespace {
// One frame runs before each test body, so the script is already part of a running scene when a
// test first calls it.
struct SlowMotion : ::testing::Test {
    void SetUp() override {
        Log::setEcho(false);
        tm = engine.startEmptyScene().createObject("Time")->addComponent<TimeManagerScript>();
        engine.frame(1.0 / 60);
    }
    void realSeconds(double s) {
        // Adding 0.5 rounds to the nearest frame. A product such as 0.85 * 60 may land just below
        // 51, and plain truncation would then run 50 frames.
        for (int i = 0; i < int(s * 60 + 0.5); ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
    TimeManagerScript* tm = nullptr;
};
} // namespace

TEST_F(SlowMotion, ClimbsBackLinearlyInRealTime) {
    tm->DoSlowMotion();
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.05f);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.001f);
    realSeconds(1);
    // The climb adds 0.5 per real second: 0.55 after 1 s, 0.975 after 1.85 s, and 1.025 after 1.95
    // s, which is held at exactly 1.
    EXPECT_NEAR(engine.time().timeScale, 0.55f, 0.01f);
    realSeconds(0.85);
    EXPECT_LT(engine.time().timeScale, 1.0f);
    realSeconds(0.1);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f);
    // The climb changes only the time scale.
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.001f);
}

TEST_F(SlowMotion, HoldsUntilReleased) {
    tm->ActivateSlowMo();
    realSeconds(3);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.05f);
    tm->DeactivateSlowMo();
    realSeconds(0.5);
    EXPECT_NEAR(engine.time().timeScale, 0.3f, 0.01f);
}

TEST_F(SlowMotion, ANonPositiveLengthRecoversAtOnce) {
    // A rate worked out from a length of 0 could become infinite, and one from a negative length
    // could run downwards. Six frames must bring the scale to exactly 1 in both cases.
    for (float bad : {0.0f, -2.0f}) {
        tm->slowdownLength = bad;
        LogCapture log;
        tm->DoSlowMotion();
        realSeconds(0.1);
        EXPECT_FLOAT_EQ(engine.time().timeScale, 1.0f) << bad;
        EXPECT_TRUE(std::isfinite(engine.time().timeScale));
    }
}

TEST(SharedAssets, FloatReferencesShareTheirVariable) {
    FloatVariable shared;
    FloatReference a, b;
    a.useConstant = b.useConstant = false;
    a.Variable = &shared;
    b.Variable = &shared;
    a.setValue(4);
    EXPECT_EQ(b.value(), 4);
    // useConstant keeps its default here, which picks the constant even though a Variable is set.
    // The 9 therefore lands in ConstantValue, and the shared variable keeps its 4.
    FloatReference constant;
    constant.ConstantValue = 2;
    constant.Variable = &shared;
    constant.setValue(9);
    EXPECT_EQ(shared.Value, 4);
    EXPECT_EQ(constant.value(), 9);
}

TEST(SharedAssets, AReferenceWithoutItsVariableReadsZeroAndDropsWrites) {
    Log::setEcho(false);
    LogCapture log;
    FloatReference r;
    r.useConstant = false;
    // The 5 shows that the constant is no fallback: the read gives 0, and the write leaves it
    // alone. The read and the write log one error each, hence 2.
    r.ConstantValue = 5;
    EXPECT_EQ(r.value(), 0);
    r.setValue(3);
    EXPECT_EQ(r.ConstantValue, 5);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST(SharedAssets, EnablingResetsBoolAndLaneAssets) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "sb-assets";
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "assets/flag.json") << R"({"type": "BoolVariable", "fields": {"Value": true}})";
    std::ofstream(dir / "assets/lane.json") << R"({"type": "ENUMLanes", "fields": {"CurrentLane": "RIGHT"}})";
    std::ofstream(dir / "assets/num.json") << R"({"type": "FloatVariable", "fields": {"Value": 2.5}})";
    std::string err;
    auto flag = readAssetFile(dir.string(), "assets/flag.json", nullptr, err);
    auto lane = readAssetFile(dir.string(), "assets/lane.json", nullptr, err);
    auto num = readAssetFile(dir.string(), "assets/num.json", nullptr, err);
    ASSERT_TRUE(flag && lane && num) << err;
    // The files say true and RIGHT, yet the assets come out as false and CENTER. The float keeps
    // its 2.5, which shows that fields are read and that only these two types start over.
    EXPECT_FALSE(static_cast<BoolVariable*>(flag.get())->Value);
    EXPECT_EQ(static_cast<ENUMLanes*>(lane.get())->CurrentLane, ENUMLanes::Lanes::CENTER);
    EXPECT_EQ(static_cast<FloatVariable*>(num.get())->Value, 2.5f);
    fs::remove_all(dir);
}

// An asset's text in memory reads exactly as its file would: the same asset or the same reason.
TEST(SharedAssets, TextInMemoryReadsAsItsFileWould) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "sb-asset-text";
    fs::create_directories(dir / "assets");
    const char* cases[] = {
        R"({"type": "FloatVariable", "fields": {"Value": 2.5}})",
        R"({"type": "NoSuchAsset"})",
        R"({"type": "FloatVariable", "fields": {"Valeu": 1}})",
        R"({"type": "FloatVariable", "fields": {"Value": 1e400}})",
        R"({"type": )",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(dir / "assets/a.json") << text;
        std::string fileError, textError;
        auto file = readAssetFile(dir.string(), "assets/a.json", nullptr, fileError);
        // The same folder and path are passed as for the file, so a reason that mentions them can
        // match word for word.
        auto mem = readAssetText(dir.string(), "assets/a.json", text, nullptr, textError);
        EXPECT_EQ(bool(mem), bool(file));
        EXPECT_EQ(textError, fileError);
        if (file && mem) {
            EXPECT_EQ(static_cast<FloatVariable*>(mem.get())->Value, static_cast<FloatVariable*>(file.get())->Value);
        }
    }
    fs::remove_all(dir);
}
