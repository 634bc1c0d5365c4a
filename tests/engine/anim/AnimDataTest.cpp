/*
 * Checks how animation data written as JSON is read: the forms a curve or gradient may take, the
 * path and reason reported for bad definitions, and a library shared by two controllers. Most
 * tests write a scene with one component under test to a temporary folder, read it through the
 * scene loader, and examine either the component or the list of problems. The last test loads a
 * scene kept in the source tree and plays it in an engine, so that the data is also seen to run.
 */
#include "engine/anim/AnimController.h"
#include "engine/anim/ColorGradient.h"
#include "engine/anim/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

#include "tests/engine/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sb::test {

// Holds one of each value type, so that their scene-data forms go through the loader.
class CurveProbe : public Behaviour {
public:
    Curve curve;
    ColorGradient gradient;
};

// The field names given here are the JSON keys the tests write, and the registered type name is
// what a component's "type" has to say.
SB_REGISTER(CurveProbe, Behaviour) { t.field("curve", &CurveProbe::curve).field("gradient", &CurveProbe::gradient); }

namespace {

namespace fs = std::filesystem;

// A data folder of its own for each test, removed afterwards.
class TempData {
public:
    // An instance has to be made inside a running test, because current_test_info() returns null
    // at other times.
    TempData() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together keep tests apart when several processes share the temporary
        // folder.
        dir_ = fs::temp_directory_path() / (std::string("sb_anim_") + info->test_suite_name() + "_" + info->name());
        // A run that was cut short leaves its folder behind. Clearing it first keeps old files out
        // of this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "anims");
    }
    ~TempData() { fs::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a reader opens the file.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::string dir() const { return dir_.string(); }

    // Reads a scene of one object "Thing" (with a child "Arm") carrying `type` with `fields`.
    SceneFileResult loadOne(const std::string& type, const std::string& fields) {
        // The fields text is pasted in unescaped, so it must itself be a JSON value. Any error
        // inside it shows up in the problems of the whole scene.
        write("scenes/T.json", R"({"name": "T", "objects": [{"id": 1, "name": "Thing", "components": [{"type": ")" +
                                   type + R"(", "fields": )" + fields +
                                   R"(}], "children": [{"id": 2, "name": "Arm"}]}]})");
        return readSceneFile(nullptr, dir(), "scenes/T.json", 0);
    }

private:
    fs::path dir_;
};

std::string allProblems(const SceneFileResult& r) {
    std::string out;
    for (const LoadProblem& p : r.problems) out += describe(p) + "\n";
    return out;
}

class AnimDataTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

TEST_F(AnimDataTest, CurveFormsReadAsTheSameShapes) {
    struct Row {
        const char* json;
        float at;
        float expect;
    };
    // Keys without tangents are joined by straight lines: from (0, 0) to (2, 4) the value at 0.5
    // is 1. Zero tangents give the smooth cubic 3t^2 - 2t^3, which at 0.25 is 0.1875 - 0.03125 =
    // 0.15625. A bare number holds at all times, and null reads as 0.
    const Row rows[] = {
        {"[[0, 0], [1, 1]]", 0.25f, 0.25f},
        {"[[1, 1], [0, 0]]", 0.25f, 0.25f}, // sorted on reading
        {"[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},
        {R"([{"time": 0, "value": 0, "tangent": 0}, {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}])", 0.25f,
         0.15625f},
        {R"([{"time": 0, "value": 0}, {"time": 2, "value": 4}])", 0.5f, 1.0f},
        {R"({"interpolation": "linear", "keys": [[0, 0], [0.5, 1], [1, 0]]})", 0.25f, 0.5f},
        {"0.7", 5.0f, 0.7f},
        {"null", 0.5f, 0.0f},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh folder, which the destructor removes at the end of the pass.
        TempData data;
        SceneFileResult r = data.loadOne("CurveProbe", std::string(R"({"curve": )") + row.json + "}");
        ASSERT_TRUE(r.scene) << row.json << "\n" << allProblems(r);
        auto* probe = r.scene->find("Thing")->getComponent<CurveProbe>();
        ASSERT_NE(probe, nullptr);
        EXPECT_NEAR(probe->curve.evaluate(row.at), row.expect, 1e-5f) << row.json;
    }
}

TEST_F(AnimDataTest, GradientFormsRead) {
    // The first form leaves out the alpha of its first key, which has to read as 1: halfway to 0
    // that gives 0.5, while a missing alpha read as 0 would give 0. The second form lists its keys
    // in reverse and must give the same colour.
    for (const char* json : {R"([[0, [1, 0, 0]], [1, [0, 0, 1, 0]]])",
                             R"([{"time": 1, "color": [0, 0, 1, 0]}, {"time": 0, "color": [1, 0, 0, 1]}])"}) {
        TempData data;
        SceneFileResult r = data.loadOne("CurveProbe", std::string(R"({"gradient": )") + json + "}");
        ASSERT_TRUE(r.scene) << json << "\n" << allProblems(r);
        ColorRgba mid = r.scene->find("Thing")->getComponent<CurveProbe>()->gradient.evaluate(0.5f);
        EXPECT_NEAR(mid.r, 0.5f, 1e-6f) << json;
        EXPECT_NEAR(mid.b, 0.5f, 1e-6f) << json;
        EXPECT_NEAR(mid.a, 0.5f, 1e-6f) << json;
    }
}

TEST_F(AnimDataTest, BadDefinitionsRefuseTheSceneWithThePathAndReason) {
    struct Row {
        const char* type;
        const char* fields;
        const char* where;  // part of the JSON path reported
        const char* reason; // part of the reason
    };
    // A reported path leads to the value that is wrong, such as clips/0/lenght. Where something is
    // left out there is no such value, so the path stops at the object that lacks it, as with
    // clips/0 for a clip without a name.
    const Row rows[] = {
        {"CurveProbe", R"({"curve": [[0, 0, 1]]})", "fields/curve/0", "[time, value] or"},
        {"CurveProbe", R"({"curve": [[0, "a"]]})", "fields/curve/0", "expected a number"},
        {"CurveProbe", R"({"curve": [{"time": 0}]})", "fields/curve/0", "needs \"time\" and \"value\""},
        {"CurveProbe", R"({"curve": [{"time": 0, "value": 1, "tangent": 0, "inTangent": 1}]})", "fields/curve/0",
         "not both"},
        {"CurveProbe", R"({"curve": [{"time": 0, "value": 1, "inTangent": 1}]})", "fields/curve/0", "give both"},
        {"CurveProbe", R"({"curve": {"interpolation": "cubic", "keys": []}})", "fields/curve/interpolation",
         "unknown value \"cubic\""},
        {"CurveProbe", R"({"curve": "up"})", "fields/curve", "expected a curve"},
        {"CurveProbe", R"({"gradient": [[0, [1, 0]]]})", "fields/gradient/0", ""},
        {"CurveProbe", R"({"gradient": [[0]]})", "fields/gradient/0", "[time, colour]"},
        {"AnimController", R"({"clips": [{"name": "A", "lenght": 1}]})", "fields/clips/0/lenght",
         "unknown key in an animation clip"},
        {"AnimController", R"({"clips": [{"length": 1}]})", "fields/clips/0", "needs a \"name\""},
        {"AnimController", R"({"clips": [{"name": "A", "curves": [{"property": "position.w", "curve": 0}]}]})",
         "fields/clips/0/curves/0/property", "unknown property \"position.w\""},
        {"AnimController",
         R"({"clips": [{"name": "A", "curves": [{"property": "scale.x", "material": "_BaseColor", "curve": 0}]}]})",
         "fields/clips/0/curves/0", "either \"property\" or \"material\""},
        {"AnimController",
         R"({"clips": [{"name": "A", "curves": [{"material": "_BaseColor", "channel": "q", "curve": 0}]}]})",
         "fields/clips/0/curves/0/channel", "unknown colour channel \"q\""},
        {"AnimController", R"({"clips": [{"name": "A", "curves": [{"property": "scale.x"}]}]})",
         "fields/clips/0/curves/0", "needs \"curve\""},
        {"AnimController", R"({"clips": [{"name": "A", "events": [{"time": 1}]}]})", "fields/clips/0/events/0",
         "needs \"time\" and \"op\""},
        {"AnimController", R"({"clips": [{"name": "A", "events": [{"time": 0, "op": "X", "arg": {"a": 1}}]}]})",
         "fields/clips/0/events/0/arg", "an event argument is"},
        {"AnimController", R"({"parameters": [{"name": "P", "type": "float"}]})", "fields/parameters/0/type",
         "unknown value \"float\""},
        {"AnimController", R"({"parameters": [{"name": "P", "type": "trigger", "default": true}]})",
         "fields/parameters/0", "a trigger has no \"default\""},
        {"AnimController", R"({"layers": [{"name": "Base"}]})", "fields/layers/0", "needs \"states\""},
        {"AnimController", R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
         "fields/layers/0/states/0/transitions/0", "needs \"conditions\" or an \"exitTime\""},
        {"AnimController", R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": -1}]}]}]})",
         "fields/layers/0/states/0/transitions/0/exitTime", "cannot be negative"},
        {"AnimController", R"({"layers": [{"states": [{"clip": "A"}]}]})", "fields/layers/0/states/0",
         "needs a \"name\""},
        {"AnimController", R"({"library": {"asset": "anims/Missing.json"}})", "fields/library", "Missing.json"},
    };
    for (const Row& row : rows) {
        TempData data;
        SceneFileResult r = data.loadOne(row.type, row.fields);
        // One bad field refuses the whole scene; there is no partly loaded result to work with.
        EXPECT_FALSE(r.scene) << row.fields;
        std::string all = allProblems(r);
        ASSERT_FALSE(r.problems.empty()) << row.fields;
        bool matched = false;
        // A single problem has to match both the path and the reason, so a path from one and a
        // reason from another do not count. Both are looked for as parts of the text, and the row
        // with an empty reason checks the path alone.
        for (const LoadProblem& p : r.problems)
            matched = matched ||
                      (p.path.find(row.where) != std::string::npos && p.reason.find(row.reason) != std::string::npos);
        EXPECT_TRUE(matched) << row.fields << "\n" << all;
    }
}

TEST_F(AnimDataTest, ABadLibraryFileIsReportedWithItsOwnPath) {
    TempData data;
    data.write(
        "anims/Broken.json",
        R"({"type": "AnimLibrary", "fields": {"clips": [{"name": "A", "curves": [{"property": "spin.x", "curve": 0}]}]}})");
    SceneFileResult r = data.loadOne("AnimController", R"({"library": {"asset": "anims/Broken.json"}})");
    EXPECT_FALSE(r.scene);
    std::string all = allProblems(r);
    // The scene only names the library, so its own path would not show where to look. The report
    // must carry the library's file name as well as the reason found inside it.
    EXPECT_NE(all.find("anims/Broken.json"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown property \"spin.x\""), std::string::npos) << all;
}

TEST_F(AnimDataTest, ALibraryInTheDataFolderIsSharedAndInlineClipsReplaceItsOwn) {
    EngineConfig config;
    // The source folder comes from the build, so the data is found whatever directory the test is
    // started in.
    config.dataDir = std::string(SB_SOURCE_DIR) + "/tests/engine/anim/data";
    Engine e(config);
    e.setBuildList({{"scenes/Race.json", "Race"}});
    ASSERT_TRUE(e.startScene(0)) << e.lastLoadError();
    Scene& s = *e.activeScene();
    auto* swimmer = s.find("Swimmer")->getComponent<AnimController>();
    auto* rival = s.find("Rival")->getComponent<AnimController>();
    auto* probe = s.find("Swimmer")->getComponent<AnimEventProbe>();
    SceneTransform& model = s.find("Swimmer/Model")->transform();
    SceneTransform& rivalModel = s.find("Rival/Model")->transform();
    ASSERT_TRUE(swimmer && rival && probe);
    ASSERT_NE(swimmer->library.get(), nullptr);
    // The pointers are compared, not the contents: two equal copies of the library would fail
    // here.
    EXPECT_EQ(swimmer->library.get(), rival->library.get()) << "one file, one shared definition";

    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) e.frame(0.05);
    };
    // A quarter of the 2 s turn is 90 degrees. The absolute dot product again accepts either sign
    // of the quaternion.
    step(10); // 0.5 s of the 2 s idle turn
    EXPECT_TRUE(swimmer->isInState("Pavu_IdleStand"));
    EXPECT_NEAR(std::fabs(Quat::dot(model.localRotation(), Quat::fromEuler(0, 90, 0))), 1.0f, 1e-4f);

    swimmer->setTrigger("StartRace");
    rival->setTrigger("StartRace");
    step(5); // 0.25 s into the swim: the library's bob, against the rival's own flat clip
    EXPECT_TRUE(swimmer->isInState("Swim"));
    EXPECT_TRUE(rival->isInState("Swim"));
    // Both controllers are in a state called Swim, but the rival's inline clip takes the place of
    // the library's clip for that controller alone. The swimmer still bobs, so the replacement has
    // not changed the shared library.
    EXPECT_NEAR(model.localPosition().y, 0.1f, 0.02f);
    EXPECT_FLOAT_EQ(rivalModel.localPosition().y, -1.0f);
    EXPECT_NEAR(rival->normalisedTime(), 0.1f, 1e-3f) << "the rival runs at half speed";

    swimmer->setBool("Falling", true);
    // Twelve frames are 0.6 s, so the fall is held at its end: y stays at -2, the alpha at 0.25,
    // and the event is not called again.
    step(12); // the 0.5 s fall has ended and called its event once
    EXPECT_TRUE(swimmer->isInState("Fall"));
    EXPECT_FLOAT_EQ(model.localPosition().y, -2.0f);
    EXPECT_EQ(probe->pings, 1);
    EXPECT_NEAR(*swimmer->materialOverrides().value(model.object(), "_BaseColor", 3), 0.25f, 1e-5f);
    // Fall is left when the bool turns false, and a single frame is enough to be back in Swim.
    swimmer->setBool("Falling", false);
    step(1);
    EXPECT_TRUE(swimmer->isInState("Swim"));
    // Checked last so that it covers loading as well as every state played above.
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
} // namespace sb::test
