// The level glue decides a level in scene data alone: small levels made of the
// shipped game root and a few glue objects, with real physics where something
// falls or enters a zone.
#include "../ui/GameRootFixture.h"

#include "behaviours/FallDetector.h"
#include "behaviours/LevelCounter.h"
#include "behaviours/LevelOutcome.h"
#include "behaviours/LevelText.h"
#include "behaviours/LevelTimer.h"
#include "behaviours/LevelTrigger.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiText.h"

#include <filesystem>
#include <fstream>

using namespace sb;
namespace fs = std::filesystem;
using sbtest::GameRootFixture;

namespace {

const std::string kCanvas = "GameRoot/UI/Canvas/";
// Built from kCanvas, as are the two paths below. Dynamic initialisation within one source file
// runs in order of definition, so kCanvas has to stay above them.
const std::string kStart = kCanvas + "StartPanel";
const std::string kGameOver = kCanvas + "GameOverPanel";
const std::string kStars = kCanvas + "LevelCompleteStarsPanel";

// Builds one event binding as JSON: bind(10, "LevelOutcome", "Win") gives {"target": 10,
// "behaviour": "LevelOutcome", "op": "Win"}. The target is an object id in the same scene; the
// caller writes the surrounding brackets of the event's list. Nothing is escaped, so names must
// hold no quotes or backslashes.
std::string bind(int target, const std::string& type, const std::string& op) {
    return R"({"target": )" + std::to_string(target) + R"(, "behaviour": ")" + type + R"(", "op": ")" + op + "\"}";
}

// A falling box tagged `tag` at `y`.
std::string box(int id, const std::string& name, const std::string& tag, float x, float y) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "tag": ")" + tag +
           R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(, 0], "components": [{"type": "BoxShape"}, {"type": "RigidBody3D"}]})";
}

// Fixture for a level put together from JSON snippets. Each test calls level() first, which boots
// the scene and fetches the outcome; time then advances through seconds(), and results are read
// from panels, haptic calls and the trace.
struct LevelGlue : GameRootFixture {
    void SetUp() override {
        GameRootFixture::SetUp();
        // Physics is switched on before level() boots a scene, so boxes with a RigidBody3D fall in
        // these tests.
        options.physics = true;
    }
    // The outcome object (id 10) with `fields`, then `extra` objects.
    void level(const std::string& outcomeFields, const std::string& extra = "") {
        // The fields arrive as bare JSON members without braces, so an empty string gives an empty
        // "fields" object and leaves the outcome with its defaults.
        std::string outcome = R"({"id": 10, "name": "Outcome", "components": [{"type": "LevelOutcome", "fields": {)" +
                              outcomeFields + "}}]}";
        // The comma is added only when more objects follow, since JSON allows no trailing comma.
        boot(outcome + (extra.empty() ? "" : ", " + extra));
        result = engine->activeScene()->findObjectOfType<LevelOutcome>();
        ASSERT_TRUE(result);
    }
    // Counts the preset haptics of one kind played so far. The call kind is tested first, so that
    // other haptic calls are not counted by their preset value.
    int presets(HapticPreset p) const {
        int n = 0;
        for (auto& c : haptics->calls()) n += c.kind == HapticCallKind::Preset && c.preset == p;
        return n;
    }
    // Counts the play calls for one clip in the trace. A missing key reads as an empty string, so
    // entries of other events simply fail to match.
    int sounds(const std::string& clip) const {
        int n = 0;
        for (auto& l : trace)
            n += l.value("event", "") == "sound" && l.value("call", "") == "play" && l.value("clip", "") == clip;
        return n;
    }
    // Points into the booted scene without owning the outcome; level() looks it up anew after each
    // boot.
    LevelOutcome* result = nullptr;
};

TEST_F(LevelGlue, AWinPlaysAtOnceShowsThePanelAfterItsDelayAndCountsTheMoneyUp) {
    level(R"("money": 120, "winDelay": 0.5, "winSound": "audio/level_complete.wav")");
    gc->currentMoney = 30;
    result->Win();
    // No frame has run since Win(), so the haptic and the sound come from the call itself and do
    // not wait for winDelay.
    EXPECT_EQ(presets(HapticPreset::Success), 1);
    EXPECT_EQ(sounds("audio/level_complete.wav"), 1);
    seconds(0.3);
    EXPECT_FALSE(visible(kStars));
    // The two waits straddle the 0.5 s delay: hidden at 0.3 s, shown by 0.6 s.
    seconds(0.3);
    EXPECT_TRUE(visible(kStars));
    EXPECT_TRUE(visible(kCanvas + "TotalMoneyPanel/MoneyText")) << "the counter is shown over the panel";
    seconds(2.5); // the counter counts up, the icons fly
    // 30 held before the win plus the award of 120.
    EXPECT_EQ(gc->currentMoney, 150);
    EXPECT_EQ(ui->totalMoneyTxt->text, "150");
}

// Pickups and gems add to the award as the level is played; the decision freezes it.
TEST_F(LevelGlue, AddedMoneyIsPaidOnTheWinNeverGoesBelowZeroAndStopsAtTheDecision) {
    level(R"("money": 50, "winDelay": 0)");
    gc->currentMoney = 0;
    result->AddMoney(25);
    result->AddMoney(25);
    EXPECT_EQ(result->money, 100);
    // 100 - 500 is held at 0 instead of going to -400, so the 40 added next counts in full and the
    // award ends at 40.
    result->AddMoney(-500);
    EXPECT_EQ(result->money, 0) << "a negative award is none";
    result->AddMoney(40);
    result->Win();
    result->AddMoney(1000);
    EXPECT_EQ(result->money, 40);
    seconds(2.5);
    EXPECT_EQ(gc->currentMoney, 40);
}

TEST_F(LevelGlue, TheFirstOutcomeDecidesAndTheOtherIsIgnored) {
    struct Case {
        bool winFirst;
        const char* panel;
        const char* hidden;
    };
    for (Case c : {Case{true, "LevelCompleteStarsPanel", "GameOverPanel"},
                   Case{false, "GameOverPanel", "LevelCompleteStarsPanel"}}) {
        SCOPED_TRACE(c.winFirst ? "win first" : "loss first");
        level(R"("money": 50, "winDelay": 0, "loseDelay": 0)");
        gc->currentMoney = 0;
        if (c.winFirst) {
            result->Win();
            result->Lose();
        } else {
            result->Lose();
            result->Win();
        }
        // Leaves time for a wrongly accepted second outcome to show its panel or pay its money.
        seconds(2.5);
        EXPECT_TRUE(visible(kCanvas + c.panel));
        EXPECT_FALSE(visible(kCanvas + c.hidden));
        EXPECT_EQ(result->won, c.winFirst);
        EXPECT_EQ(gc->currentMoney, c.winFirst ? 50 : 0);
        // Success and failure are summed, so the ignored outcome may not give even its haptic.
        EXPECT_EQ(presets(HapticPreset::Success) + presets(HapticPreset::Failure), 1);
        // The next round boots its own world and starts with an empty trace.
        world.reset();
        trace.clear();
    }
}

TEST_F(LevelGlue, ALossLeavesABeatBeforeTheGameOverPanel) {
    level(R"("loseDelay": 0.7)");
    // With a delay of 0.7 s the panel is still hidden at 0.6 s and up by 0.8 s, while the haptic
    // comes at once.
    result->Lose();
    EXPECT_EQ(presets(HapticPreset::Failure), 1);
    seconds(0.6);
    EXPECT_FALSE(visible(kGameOver));
    seconds(0.2);
    EXPECT_TRUE(visible(kGameOver));
}

TEST_F(LevelGlue, OutOfRangeOutcomeValuesRefuseTheLevelAndAreClampedWhenSetInCode) {
    // In scene data, the values the fields declare: the level is refused, one problem each.
    fs::create_directories(dataDir / "scenes");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before readSceneFile opens it.
    std::ofstream(dataDir / "scenes/Bad.json")
        << R"({"name": "Bad", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json"},
              {"id": 10, "name": "Outcome", "components": [{"type": "LevelOutcome", "fields": {"stars": 7, "money": -5}}]}]})";
    SceneFileResult r = readSceneFile(nullptr, dataDir.string(), "scenes/Bad.json", 1);
    EXPECT_FALSE(r.scene);
    std::vector<std::string> paths;
    for (const LoadProblem& p : r.problems) paths.push_back(p.path);
    // The vectors are compared in order: money is reported before stars although the scene writes
    // stars first. Index 1 is the outcome, as the game root is object 0.
    EXPECT_EQ(paths, (std::vector<std::string>{"/objects/1/components/0/fields/money",
                                               "/objects/1/components/0/fields/stars"}));
    // Set by code, they are held in range on creation with one line each.
    level(R"("winDelay": 0)");
    LogCapture log;
    result->stars = 7;
    result->money = -5;
    // The level is already running, so creation is repeated by hand to put the new values through
    // the range check: 7 stars become 3 and -5 money becomes 0.
    result->onCreate();
    EXPECT_EQ(result->stars, 3);
    EXPECT_EQ(result->money, 0);
    EXPECT_EQ(log.count(LogLevel::Error, "stars"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "money"), 1);
}

TEST_F(LevelGlue, ACounterRaisesOnReachedOnceAndShowsItsCount) {
    struct Case {
        int start, target;
        std::vector<int> adds;
        bool reached;
        const char* shown; // with format "Left: {}" and showRemaining
    };
    // Reaching means arriving at or passing the target from the side the count started on. Adding
    // 5 to 0 with target 2 passes it, and the label shows target minus count, 2 - 5 = -3. From 3
    // down to 0 works the same way in the other direction.
    const Case cases[] = {
        {0, 3, {1, 1, 1}, true, "Left: 0"},
        {0, 3, {1, 1}, false, "Left: 1"},
        {0, 2, {5}, true, "Left: -3"},
        {3, 0, {-1, -1, -1}, true, "Left: 0"}, // counting down to the target
        {1, 2, {-1}, false, "Left: 2"},        // moving away from the target is not reaching it
        // (a count that starts at its target is refused at load: it could never be reached)
        {0, 2, {1, -1, 1, 1}, true, "Left: 0"}, // in and out of a zone, then through
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " target " + std::to_string(c.target));
        // The counter's onReached is bound to the outcome's Win, so result->decided tells whether
        // it was raised. Its label is object 21, which stands later in the scene: ids may refer
        // forward.
        level(R"("winDelay": 0)",
              R"({"id": 20, "name": "Count", "components": [{"type": "LevelCounter", "fields": {"count": )" +
                  std::to_string(c.start) + R"(, "target": )" + std::to_string(c.target) +
                  R"(, "format": "Left: {}", "showRemaining": true, "label": 21, "onReached": [)" +
                  bind(10, "LevelOutcome", "Win") +
                  R"(]}}]}, {"id": 21, "name": "Label", "components": [{"type": "UiText"}]})");
        auto* counter = engine->activeScene()->findObjectOfType<LevelCounter>();
        ASSERT_TRUE(counter);
        for (int a : c.adds) counter->Add(a);
        EXPECT_EQ(result->decided, c.reached);
        EXPECT_EQ(find("Label")->getComponent<UiText>()->text, c.shown);
        // Once decided, the counter stands still.
        if (c.reached) {
            counter->Increment();
            // This is the check that the count itself stopped; a repeated Win would be ignored by
            // the outcome anyway and leave the haptic count at 1.
            EXPECT_EQ(find("Label")->getComponent<UiText>()->text, c.shown);
            EXPECT_EQ(presets(HapticPreset::Success), 1);
        }
        world.reset();
    }
}

TEST_F(LevelGlue, LabelFormats) {
    EXPECT_EQ(formatCount("Bombs: {}", 3), "Bombs: 3");
    EXPECT_EQ(formatCount("{} s", 12), "12 s");
    // A format without {} gets the number appended.
    EXPECT_EQ(formatCount("x", -2), "x-2");
    EXPECT_EQ(formatCount("{}", 0), "0");
}

TEST_F(LevelGlue, ATimerStartsWithPlayCountsDownAndLosesTheLevel) {
    level(
        R"("loseDelay": 0)",
        R"({"id": 20, "name": "Clock", "components": [{"type": "LevelTimer", "fields": {"duration": 2, "label": 21, "format": "{} s", "onElapsed": [)" +
            bind(10, "LevelOutcome", "Lose") +
            R"(]}}]}, {"id": 21, "name": "Label", "components": [{"type": "UiText"}]})");
    UiText* label = find("Label")->getComponent<UiText>();
    // The full duration is on the label before play begins.
    EXPECT_EQ(label->text, "2 s");
    seconds(3); // the start screen is still up: nothing runs
    EXPECT_FALSE(result->decided);
    ASSERT_TRUE(world->click(kStart));
    seconds(1.2);
    // 2 - 1.2 leaves 0.8 s, shown as 1: a started second is not cut down to 0.
    EXPECT_EQ(label->text, "1 s");
    EXPECT_FALSE(result->decided);
    seconds(1);
    EXPECT_EQ(label->text, "0 s");
    EXPECT_TRUE(result->decided);
    EXPECT_FALSE(result->won);
    EXPECT_TRUE(visible(kGameOver));
}

TEST_F(LevelGlue, ATimerStopsOnceTheLevelIsWon) {
    level(
        R"("winDelay": 0)",
        R"({"id": 20, "name": "Clock", "components": [{"type": "LevelTimer", "fields": {"duration": 1, "onElapsed": [)" +
            bind(10, "LevelOutcome", "Lose") + "]}}]}");
    ASSERT_TRUE(world->click(kStart));
    result->Win();
    seconds(2);
    EXPECT_TRUE(result->won);
    // The missing failure haptic alone would not prove this, since an outcome already won ignores
    // Lose.
    EXPECT_TRUE(engine->activeScene()->findObjectOfType<LevelTimer>()->running == false);
    EXPECT_EQ(presets(HapticPreset::Failure), 0);
}

TEST_F(LevelGlue, ATriggerZoneCountsEachObjectOfItsTagOnce) {
    // Two "Ball" boxes and one "Rock" box fall through a zone bound to a counter of 2.
    level(
        R"("winDelay": 0)",
        R"({"id": 20, "name": "Goal", "position": [0, 0, 0], "components": [{"type": "BoxShape", "fields": {"size": [10, 1, 4], "isTrigger": true}}, {"type": "LevelTrigger", "fields": {"tag": "Ball", "onEnter": [)" +
            bind(30, "LevelCounter", "Increment") + R"(]}}]}, )" +
            R"({"id": 30, "name": "Goals", "components": [{"type": "LevelCounter", "fields": {"target": 2, "onReached": [)" +
            bind(10, "LevelOutcome", "Win") + "]}}]}, " + box(40, "BallA", "Ball", -2, 3) + ", " +
            box(41, "Rock", "Rock", 0, 3) + ", " + box(42, "BallB", "Ball", 2, 6));
    auto* goals = find("Goals")->getComponent<LevelCounter>();
    // The start panel is not clicked: unlike the timer, falling boxes and zones work while it is
    // up. BallB starts at height 6 against BallA's 3, so the two enter the zone at separate times.
    seconds(0.8);
    EXPECT_EQ(goals->count, 1); // the first ball is through, the rock does not count
    EXPECT_FALSE(result->decided);
    seconds(1);
    EXPECT_EQ(goals->count, 2);
    EXPECT_TRUE(result->won);
}

TEST_F(LevelGlue, AZoneWithoutATriggerColliderSaysSoOnce) {
    // Capturing starts before the level boots, so a message logged during creation is counted too;
    // the half second of frames then shows it is not repeated.
    LogCapture log;
    level("", R"({"id": 20, "name": "Goal", "components": [{"type": "BoxShape"}, {"type": "LevelTrigger"}]})");
    seconds(0.5);
    EXPECT_EQ(log.count(LogLevel::Error, "not a trigger"), 1);
}

// A detector with a tag watches the objects carrying it, while one without a tag watches the
// object it sits on.
TEST_F(LevelGlue, AFallDetectorReportsEachFallenObjectOnce) {
    // Tag mode: every "Crate" below -2 counts; own-object mode: the player's fall loses.
    level(
        R"("loseDelay": 0)",
        R"({"id": 20, "name": "Void", "components": [{"type": "FallDetector", "fields": {"tag": "Crate", "minHeight": -2, "onFell": [)" +
            bind(30, "LevelCounter", "Increment") + R"(]}}]}, )" +
            R"({"id": 30, "name": "Fallen", "components": [{"type": "LevelCounter", "fields": {"target": 99}}]}, )" +
            box(40, "CrateA", "Crate", 0, 0) + ", " + box(41, "CrateB", "Crate", 3, 2) + ", " +
            R"({"id": 50, "name": "Player", "position": [6, 10, 0], "components": [{"type": "BoxShape"}, {"type": "RigidBody3D"}, {"type": "FallDetector", "fields": {"minHeight": -20, "onFell": [)" +
            bind(10, "LevelOutcome", "Lose") + "]}}]}");
    // The target of 99 stays out of reach on purpose: a counter stands still once it reaches its
    // target, so a target of 2 would hide a crate counted twice.
    auto* fallen = find("Fallen")->getComponent<LevelCounter>();
    seconds(0.5);
    EXPECT_EQ(fallen->count, 0);
    seconds(1.5);
    EXPECT_EQ(fallen->count, 2); // both crates, once each, though they go on falling
    EXPECT_FALSE(result->decided);
    // The player has 30 units to drop, from 10 to below -20, so its loss comes well after the
    // crates have passed -2.
    seconds(2);
    EXPECT_TRUE(result->decided);
    EXPECT_FALSE(result->won);
}

} // namespace
