// The shipped lights levels played from start to finish: the start screen, the
// switches tapped in the order the lights check gives, the win, and "next".
// Once on the engine with its systems, and once through the program with
// scripted taps.
#include "LightsFixture.h"

#include "app/GameApp.h"
#include "engine/core/SceneLoader.h"
#include "engine/particles/ParticleEmitter.h"
#include "minigames/lights/LightsBoard.h"

#include <algorithm>
#include <fstream>

using namespace sb;
using namespace sbtest;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::vector<LightsLevelCheck> shippedLevels() {
    Log::setEcho(false);
    std::vector<std::string> errors;
    return checkLightsLevels(std::string(SB_SOURCE_DIR) + "/data", errors);
}

int shippedSceneCount() {
    std::string err;
    json build = readDataJson(std::string(SB_SOURCE_DIR) + "/data", "build.json", err);
    return int(build["scenes"].size());
}

std::string levelName(const ::testing::TestParamInfo<LightsLevelCheck>& i) {
    return fs::path(i.param.scenePath).stem().string();
}

} // namespace

namespace sb {
void PrintTo(const LightsLevelCheck& c, std::ostream* os) { *os << c.scenePath; }
} // namespace sb

class LightsPlay : public LightsFixture, public ::testing::WithParamInterface<LightsLevelCheck> {};

TEST_P(LightsPlay, SolutionTapsWinAndNextMovesOn) {
    const LightsLevelCheck& level = GetParam();
    ASSERT_TRUE(level.ok());
    const int index = level.buildIndex;
    // Progress equal to the build index makes "next" the following scene (the last level
    // goes back to a random earlier one).
    saveProgress(index);
    bootShipped(level.scenePath);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->lights.size(), level.board.bulbPaths.size());
    EXPECT_EQ(controller->switches.size(), level.board.switchPaths.size());

    click("GameRoot/UI/Canvas/StartPanel");
    EXPECT_FALSE(visible("GameRoot/UI/Canvas/StartPanel"));
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));

    for (size_t i = 0; i < level.solution.taps.size(); ++i) {
        const std::string& path = level.board.switchPaths[size_t(level.solution.taps[i])];
        SCOPED_TRACE(path);
        Kexo_Switch* s = find(path)->getComponent<Kexo_Switch>();
        ASSERT_TRUE(s);
        bool was = s->isOn;
        world->haptics().clearCalls();
        tap(path);
        EXPECT_NE(s->isOn, was) << "the press reached the switch";
        EXPECT_EQ(presetsTotal(), int(level.board.switchPaths.size()));
        seconds(0.2);
        EXPECT_EQ(controller->hasStarted, i + 1 < level.solution.taps.size());
    }
    for (const Ref<Kexo_Light>& l : controller->lights) EXPECT_TRUE(l->isOn) << l->object().path();
    EXPECT_TRUE(visible("WinConfetti"));
    EXPECT_TRUE(find("WinConfetti/Burst")->getComponent<ParticleEmitter>()->isPlaying());
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/LevelCompleteStarsPanel"));
    seconds(1);
    EXPECT_EQ(filledStars(), 3);

    // A press on a switch after the win changes nothing. (The level-complete panel now
    // covers the board, so the press is delivered to the switch directly.)
    const std::string& first = level.board.switchPaths[size_t(level.solution.taps.front())];
    Kexo_Switch* s = find(first)->getComponent<Kexo_Switch>();
    bool was = s->isOn;
    world->haptics().clearCalls();
    s->onPointerDown();
    seconds(0.2);
    EXPECT_EQ(s->isOn, was);
    EXPECT_EQ(presetsTotal(), 0);
    for (const Ref<Kexo_Light>& l : controller->lights) EXPECT_TRUE(l->isOn);

    int next = gc->nextLevel.buildIndex();
    if (index + 1 < shippedSceneCount()) {
        EXPECT_EQ(next, index + 1);
    }
    Ref<Kexo_LevelController> old(controller);
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    for (int f = 0; f < 300 && old; ++f) frames(1);
    EXPECT_FALSE(old) << "the level was replaced";
    EXPECT_EQ(engine->activeScene()->buildIndex(), next);
    EXPECT_EQ(engine->prefs().getInt("progressedLevels"), index + 1);
}

// The lesson is over in a few taps; every board after it needs some thought.
TEST_P(LightsPlay, AfterTheLessonEveryBoardTakesAtLeastFourTaps) {
    const LightsLevelCheck& level = GetParam();
    ASSERT_TRUE(level.ok());
    ASSERT_TRUE(level.solution.minimal);
    if (fs::path(level.scenePath).stem() == "Lights1")
        EXPECT_LE(level.solution.taps.size(), 3u) << "the lesson stays short";
    else EXPECT_GE(level.solution.taps.size(), 4u) << level.scenePath;
}

// More than one way wins: the taps add up whatever their order, and a switch
// flipped on and off again changes nothing. Each way is checked on the board's
// arithmetic, and the reversed one with a switch tried twice is played.
TEST_P(LightsPlay, TheSameTapsInAnotherOrderOrWithATryUndoneWinToo) {
    const LightsLevelCheck& level = GetParam();
    ASSERT_TRUE(level.ok());
    const std::vector<int>& taps = level.solution.taps;
    std::vector<int> reversed(taps.rbegin(), taps.rend());
    std::vector<int> rotated(taps.begin() + 1, taps.end());
    rotated.push_back(taps.front());
    // A switch outside the solution tried once and put back, between the others.
    int spare = 0;
    while (spare < int(level.board.switchPaths.size()) && std::count(taps.begin(), taps.end(), spare)) ++spare;
    std::vector<int> undone = reversed;
    if (spare < int(level.board.switchPaths.size())) {
        undone.insert(undone.begin() + 1, spare);
        undone.insert(undone.begin() + 3, spare);
    } else {
        undone.insert(undone.begin(), 2, taps.front()); // every switch is needed: one flipped and back first
    }
    const struct {
        const char* name;
        std::vector<int> taps;
    } ways[] = {{"as solved", taps}, {"reversed", reversed}, {"rotated", rotated}, {"with a try undone", undone}};
    for (const auto& way : ways) {
        std::vector<bool> lit = applyTaps(level.board.puzzle, way.taps);
        EXPECT_EQ(std::count(lit.begin(), lit.end(), true), int(lit.size())) << way.name;
    }

    bootShipped(level.scenePath);
    click("GameRoot/UI/Canvas/StartPanel");
    for (size_t i = 0; i < undone.size(); ++i) {
        EXPECT_FALSE(visible("GameRoot/UI/Canvas/LevelCompleteStarsPanel")) << "won early, before tap " << i;
        tap(level.board.switchPaths[size_t(undone[i])]);
        seconds(0.2);
    }
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/LevelCompleteStarsPanel"));
}

TEST_P(LightsPlay, ScriptedTapsThroughTheProgram) {
    const LightsLevelCheck& level = GetParam();
    ASSERT_TRUE(level.ok());
    fs::path script = root / "input.jsonl";
    {
        std::ofstream in(script);
        long long frame = 5;
        in << json{{"frame", frame}, {"type", "click"}, {"target", "GameRoot/UI/Canvas/StartPanel"}}.dump() << "\n";
        for (int t : level.solution.taps) {
            frame += 20;
            in << json{{"frame", frame}, {"type", "tap"}, {"target", level.board.switchPaths[size_t(t)]}}.dump()
               << "\n";
        }
        frame += 90; // the stars are all out 0.9 s after the win
        in << json{{"frame", frame},
                   {"type", "click"},
                   {"target", "GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton"}}
                  .dump()
           << "\n";
    }
    GameOptions o;
    o.dataDir = (root / "data").string();
    o.saveDir = (root / "save").string();
    o.tracePath = (root / "trace.jsonl").string();
    o.headless = true;
    o.scene = level.buildIndex;
    o.inputScript = script.string();
    o.frames = 40 + 20 * long(level.solution.taps.size()) + 150;
    {
        GameApp app(o);
        ASSERT_EQ(app.run(), 0);
    }
    int lightPresets = 0, rigidPresets = 0, activations = 0;
    bool starsShown = false;
    std::ifstream trace(o.tracePath);
    std::string line;
    while (std::getline(trace, line)) {
        json l = json::parse(line);
        if (l["event"] == "scene_activated") ++activations;
        if (activations > 1) continue; // what follows belongs to the next scene
        if (l["event"] == "haptic" && l["call"] == "preset") {
            lightPresets += l["preset"] == "light_impact";
            rigidPresets += l["preset"] == "rigid_impact";
        }
        if (l["event"] == "visible" && l["object"] == "GameRoot/UI/Canvas/LevelCompleteStarsPanel" &&
            l["value"] == true)
            starsShown = true;
    }
    const int switches = int(level.board.switchPaths.size());
    const int taps = int(level.solution.taps.size());
    // One preset per switch at start-up and per tap, plus the win's rigid impact.
    EXPECT_EQ(lightPresets + rigidPresets, switches * (1 + taps) + 1);
    EXPECT_GE(rigidPresets, taps + 1);
    EXPECT_TRUE(starsShown);
    EXPECT_EQ(activations, 2) << "the level, then the next scene";
}

INSTANTIATE_TEST_SUITE_P(Shipped, LightsPlay, ::testing::ValuesIn(shippedLevels()), levelName);

class LightsAgreement : public LightsFixture {};

TEST_F(LightsAgreement, CheckerFollowsTapListenersAsThePlayDoes) {
    // S1 also toggles Extra and taps S2; S2 taps S1 back (refused while S1 is being tapped).
    json s1 = switchObject(200, "S1", 0, 1);
    s1["components"][0]["fields"]["onToggleSwitch"] =
        json{{{"target", 102}, {"behaviour", "Kexo_Light"}, {"op", "ToggleLight"}},
             {{"target", 201}, {"behaviour", "Kexo_Switch"}, {"op", "ToggleButton"}}};
    json s2 = switchObject(201, "S2", 1, 2);
    s2["components"][0]["fields"]["onToggleSwitch"] =
        json{{{"target", 200}, {"behaviour", "Kexo_Switch"}, {"op", "ToggleButton"}}};
    bootBoard(json::array({controllerObject(10, 11), confettiObject(11), bulbObject(100, "A", {200}, false),
                           bulbObject(101, "B", {201}, false), bulbObject(102, "Extra", {}, false),
                           bulbObject(103, "C", {202}, false), s1, s2, switchObject(202, "S3", 2, 3)}));
    std::vector<std::string> errors;
    std::vector<LightsLevelCheck> levels = checkLightsLevels(dataDir.string(), errors);
    ASSERT_FALSE(levels.empty());
    const LightsLevelCheck& c = levels.front();
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.solution.taps.size(), 2u);
    for (int t : c.solution.taps) {
        EXPECT_TRUE(controller->hasStarted);
        tap(c.board.switchPaths[size_t(t)]);
        seconds(0.2);
    }
    EXPECT_FALSE(controller->hasStarted) << "the checker's taps win the board in play";
}
