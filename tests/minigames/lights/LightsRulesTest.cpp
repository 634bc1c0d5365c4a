// Bulbs, switches and the level controller on small boards: the wiring rule,
// the cable count, the haptics, the win and the wall colour.
#include "LightsFixture.h"

#include "engine/particles/ParticleEmitter.h"

#include <set>

using namespace sb;
using namespace sbtest;
using nlohmann::json;

namespace {

// Ids of the two objects that board() puts in every scene. Bulbs here are numbered from 100 and
// switches from 200, so a new object needs an id that clashes with none of these.
constexpr int kController = 10, kConfetti = 11;

// A dark bulb no switch lists: the board can never be won, so taps are never refused.
json keeper() { return bulbObject(199, "Keeper", {}, false); }

// Puts the controller and the confetti ahead of the bulbs and switches, which keep the order
// given. Wall colours default to an empty list, so a test that isn't about the wall can leave them
// out.
json board(std::vector<json> bulbsAndSwitches, const json& wallColors = json::array()) {
    json objects = json::array({controllerObject(kController, kConfetti, wallColors), confettiObject(kConfetti)});
    // The vector was taken by value, so moving its elements out leaves the caller's objects
    // intact.
    for (json& o : bulbsAndSwitches) objects.push_back(std::move(o));
    return objects;
}

} // namespace

class LightsRules : public LightsFixture {};

// What counts is the number of taps over both switches together: lit after one, dark after two,
// lit after three.
TEST_F(LightsRules, BulbOnTwoSwitchesFlipsOncePerTapOnEither) {
    bootBoard(board({bulbObject(100, "Both", {200, 201}, false), keeper(), switchObject(200, "S1", 0, 1),
                     switchObject(201, "S2", 1, 2)}));
    Kexo_Light* b = bulbNamed("Both");
    tap(switchNamed("S1")->object());
    EXPECT_TRUE(b->isOn);
    tap(switchNamed("S2")->object());
    EXPECT_FALSE(b->isOn) << "both switches tapped once: back to the start state";
    tap(switchNamed("S2")->object());
    EXPECT_TRUE(b->isOn);
}

// Each listing is one flip, so one tap turns "Twice" on and off again and it ends dark, while
// "Once" flips a single time and ends lit.
TEST_F(LightsRules, SwitchListedTwiceByOneBulbLeavesItAsItIs) {
    bootBoard(board({bulbObject(100, "Twice", {200, 200}, false), bulbObject(101, "Once", {200}, false), keeper(),
                     switchObject(200, "S1", 0, 1)}));
    Kexo_Switch* s = switchNamed("S1");
    // Two entries from "Twice" and one from "Once" make three; the list isn't reduced to distinct
    // bulbs.
    EXPECT_EQ(s->connectedLights.size(), 3u) << "the twice-wired bulb registers twice";
    tap(s->object());
    EXPECT_FALSE(bulbNamed("Twice")->isOn);
    EXPECT_TRUE(bulbNamed("Once")->isOn);
    EXPECT_TRUE(s->isOn);
}

TEST_F(LightsRules, UnwiredSwitchMovesItsLeverAndItsCableStaysLive) {
    bootBoard(board({bulbObject(100, "Lamp", {200}, false), keeper(), switchObject(200, "Wired", 0, 1),
                     switchObject(201, "Loose", 1, 2)}));
    Kexo_Switch* loose = switchNamed("Loose");
    SceneTransform* lever = loose->switchMesh.get();
    ASSERT_TRUE(lever);
    EXPECT_TRUE(Vec3::approx(lever->localPosition(), {0, -0.1f, 0}));
    // 315 degrees is the lever's -45 degree tilt read back in the 0 to 360 range. The off pose is
    // this tilt plus a drop of 0.1; the on pose is zero for both.
    EXPECT_NEAR(lever->localEulerAngles().x, 315, 1e-3);
    // The cable is dark at start-up although zero of zero bulbs are lit. The first tap makes it
    // live, and it then stays live even when the switch goes off again.
    EXPECT_EQ(cableStrength(*loose), 0);
    // Drops the presets played at start-up, so the count below covers this tap alone.
    world->haptics().clearCalls();

    tap(loose->object());
    EXPECT_TRUE(loose->isOn);
    EXPECT_TRUE(Vec3::approx(lever->localPosition(), Vec3::zero()));
    EXPECT_NEAR(lever->localEulerAngles().x, 0, 1e-3);
    EXPECT_EQ(presetsTotal(), 2) << "one preset per switch";
    EXPECT_FALSE(bulbNamed("Lamp")->isOn);
    EXPECT_EQ(cableStrength(*loose), Kexo_Switch::kLiveCableStrength);

    tap(loose->object());
    EXPECT_FALSE(loose->isOn);
    EXPECT_TRUE(Vec3::approx(lever->localPosition(), {0, -0.1f, 0}));
    EXPECT_EQ(cableStrength(*loose), Kexo_Switch::kLiveCableStrength) << "its count (0) equals its bulbs (0)";
}

// There is no keeper on this board, because the win has to be possible.
TEST_F(LightsRules, UnwiredSwitchStillSchedulesTheCheck) {
    // Every bulb starts lit: nothing is won at load, but the first tap anywhere wins.
    bootBoard(board(
        {bulbObject(100, "Lamp", {200}, true), switchObject(200, "Wired", 0, 1), switchObject(201, "Loose", 1, 2)}));
    // Well past the 0.1 s delay of the check, so a check scheduled by loading would have ended the
    // level by now.
    seconds(0.5);
    ASSERT_TRUE(controller->hasStarted);
    // "Loose" has no bulbs, so this tap changes none of them; the win can come only from the check
    // that every accepted tap schedules.
    tap(switchNamed("Loose")->object());
    EXPECT_TRUE(bulbNamed("Lamp")->isOn);
    EXPECT_TRUE(controller->hasStarted) << "the check waits 0.1 s";
    seconds(0.1);
    EXPECT_FALSE(controller->hasStarted);
}

// One board size and the cable strength expected of the switch that was not tapped.
struct ClampCase {
    int bulbs;
    float cable; // the idle switch's cable once all its bulbs are lit
};

class LightsCount : public LightsFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(LightsCount, CountIsHeldAtTenSoALargeCableNeverGoesLive) {
    // Switch A and switch B share every bulb; tapping B lights all of them while A stays off.
    std::vector<json> objects;
    // Ids run from 100 upward and must stay below 199, which the keeper uses; the largest case
    // here ends at 110.
    for (int i = 0; i < GetParam().bulbs; ++i)
        objects.push_back(bulbObject(100 + i, "B" + std::to_string(i), {200, 201}, false));
    objects.push_back(keeper());
    objects.push_back(switchObject(200, "A", 0, 1));
    objects.push_back(switchObject(201, "B", 1, 2));
    bootBoard(board(objects));
    Kexo_Switch* a = switchNamed("A");
    tap(switchNamed("B")->object());
    // With 11 bulbs the count stops at 10 while the list still holds 11. The cable goes live only
    // when the two are equal, so here it stays at 0.
    EXPECT_EQ(a->lightsOn, std::min(GetParam().bulbs, Kexo_Switch::kMaxCountedLights));
    EXPECT_EQ(a->connectedLights.size(), size_t(GetParam().bulbs));
    // A itself is off, so a live cable on it comes from its bulbs being lit and not from its own
    // state.
    EXPECT_FALSE(a->isOn);
    EXPECT_EQ(cableStrength(*a), GetParam().cable);
}

// The cases sit on both sides of the limit: 10 is the largest number of bulbs the count can still
// match, 11 the first it cannot.
INSTANTIATE_TEST_SUITE_P(Bulbs, LightsCount,
                         ::testing::Values(ClampCase{3, Kexo_Switch::kLiveCableStrength},
                                           ClampCase{10, Kexo_Switch::kLiveCableStrength}, ClampCase{11, 0}),
                         [](const auto& i) { return std::to_string(i.param.bulbs); });

TEST_F(LightsRules, StartStateIsAnnouncedOnceToTheSwitches) {
    bootBoard(board({bulbObject(100, "Dark", {200}, false), bulbObject(101, "Lit", {201}, true), keeper(),
                     switchObject(200, "ToDark", 0, 1), switchObject(201, "ToLit", 1, 2)}));
    EXPECT_EQ(switchNamed("ToDark")->lightsOn, 0);
    EXPECT_EQ(cableStrength(*switchNamed("ToDark")), 0);
    // A start state announced twice would give 2 here, and the count would no longer equal the
    // single bulb.
    EXPECT_EQ(switchNamed("ToLit")->lightsOn, 1);
    EXPECT_EQ(cableStrength(*switchNamed("ToLit")), Kexo_Switch::kLiveCableStrength)
        << "an off switch whose bulbs all start lit shows a live cable";
    MaterialRef* lit = bulbNamed("Lit")->bulbMat.get();
    MaterialRef* dark = bulbNamed("Dark")->bulbMat.get();
    ASSERT_TRUE(lit && dark);
    // With a shared material, the colours set for one bulb would show on the other, and the checks
    // below could not both hold.
    EXPECT_NE(lit, dark) << "each bulb draws with its own copy of the glass";
    EXPECT_EQ(lit->getColor("_BaseColor"), ColorRgba(1, 1, 0.5f, 1));
    EXPECT_FLOAT_EQ(lit->getFloat("_EmissionStrength"), 6.9f);
    EXPECT_EQ(lit->getColor("_EmissionColor"), ColorRgba(0.2f, 0.1f, 0, 1));
    EXPECT_EQ(dark->getColor("_BaseColor"), ColorRgba(0.3f, 0.3f, 0.3f, 1));
    EXPECT_FLOAT_EQ(dark->getFloat("_EmissionStrength"), 0);
}

// A tap makes every switch show its state again, not just the tapped one: those that are on play
// the rigid preset, those that are off the light one. After the last step S2 and S3 are on and S1
// is off, giving 2 rigid and 1 light.
TEST_F(LightsRules, EveryTapPlaysOnePresetPerSwitch) {
    bootBoard(board({bulbObject(100, "Lamp", {200}, false), keeper(), switchObject(200, "S1", 0, 1),
                     switchObject(201, "S2", 1, 2), switchObject(202, "S3", 2, 3)}));
    EXPECT_EQ(presets(HapticPreset::LightImpact), 3) << "each switch shows itself off once at start-up";
    EXPECT_EQ(presetsTotal(), 3);
    struct Step {
        const char* tapped;
        int rigid, light;
    };
    // S1 on; S1 off; S2 on; S3 on (S2 stays on).
    for (Step st : {Step{"S1", 1, 2}, Step{"S1", 0, 3}, Step{"S2", 1, 2}, Step{"S3", 2, 1}}) {
        // Each step counts only its own presets; the switch states carry over from one step to the
        // next.
        world->haptics().clearCalls();
        tap(switchNamed(st.tapped)->object());
        EXPECT_EQ(presets(HapticPreset::RigidImpact), st.rigid) << st.tapped;
        EXPECT_EQ(presets(HapticPreset::LightImpact), st.light) << st.tapped;
        EXPECT_EQ(presetsTotal(), 3) << st.tapped;
    }
}

// The win check is scheduled by a tap and not by loading, so a fully lit board waits for the
// player. No keeper is used, since it would hide an early win.
TEST_F(LightsRules, BoardLitAtLoadIsNotWon) {
    bootBoard(
        board({bulbObject(100, "A", {200}, true), bulbObject(101, "B", {200}, true), switchObject(200, "S1", 0, 1)}));
    seconds(1);
    EXPECT_TRUE(controller->hasStarted);
    EXPECT_FALSE(visible("WinConfetti"));
    EXPECT_FALSE(ui->levelCompleteStarsPanel->isVisible());
    EXPECT_EQ(presets(HapticPreset::RigidImpact), 0);
}

TEST_F(LightsRules, WinShowsConfettiAndThreeStarsThenIgnoresTaps) {
    bootBoard(board({bulbObject(100, "A", {200}, false), bulbObject(101, "B", {201}, true),
                     switchObject(200, "S1", 0, 1), switchObject(201, "S2", 1, 2)}));
    // B starts lit, so this one tap completes the board; the win still waits for the delayed
    // check.
    tap(switchNamed("S1")->object());
    EXPECT_FALSE(ui->levelCompleteStarsPanel->isVisible());
    // Cleared after the tap, because S1 going on plays a rigid preset of its own that would be
    // counted with the win's.
    world->haptics().clearCalls();
    seconds(0.1);
    EXPECT_FALSE(controller->hasStarted);
    EXPECT_EQ(presets(HapticPreset::RigidImpact), 1) << "the win itself";
    EXPECT_TRUE(visible("WinConfetti"));
    EXPECT_TRUE(find("WinConfetti")->getComponent<ParticleEmitter>()->isPlaying());
    EXPECT_TRUE(ui->levelCompleteStarsPanel->isVisible());
    EXPECT_FALSE(ui->levelCompleteScorePanel->isVisible());
    // The stars fill over time, so they are counted only once the animation has had time to end.
    seconds(1);
    EXPECT_EQ(filledStars(), 3);

    // S2 is wired to B, so an accepted tap would darken B, move the lever and play presets. Each
    // of these is checked to stay as it was.
    Kexo_Switch* s2 = switchNamed("S2");
    Vec3 leverAngles = s2->switchMesh->localEulerAngles();
    world->haptics().clearCalls();
    tap(s2->object());
    // Longer than the check delay, so an effect that came late would show as well.
    seconds(0.2);
    EXPECT_FALSE(s2->isOn);
    EXPECT_TRUE(bulbNamed("B")->isOn);
    EXPECT_TRUE(Vec3::approx(s2->switchMesh->localEulerAngles(), leverAngles));
    EXPECT_EQ(presetsTotal(), 0);
}

// Each tap schedules its own check and both find the board lit. The first check ends the level and
// the second must do nothing; a second win would add another rigid preset.
TEST_F(LightsRules, TwoQuickTapsOntoALitBoardWinOnce) {
    bootBoard(board({bulbObject(100, "A", {200}, false), bulbObject(101, "B", {201}, false),
                     switchObject(200, "S1", 0, 1), switchObject(201, "S2", 1, 2)}));
    tap(switchNamed("S1")->object());
    tap(switchNamed("S2")->object()); // 2 frames later: both looks at the board come after this tap
    world->haptics().clearCalls();
    seconds(0.3);
    EXPECT_FALSE(controller->hasStarted);
    EXPECT_EQ(presets(HapticPreset::RigidImpact), 1);
}

// The levels have build indices 1 and 2, so progress 3 means both are passed. Only then is a
// colour drawn from the list.
struct WallCase {
    const char* name;
    int progressedLevels; // the board's build list has the loader and two levels
    bool withColors;
    bool fromList; // else the default colour
    int errors;    // error lines naming wallColors
};

class LightsWall : public LightsFixture, public ::testing::WithParamInterface<WallCase> {};

TEST_P(LightsWall, WallColourFollowsTheProgress) {
    const WallCase& c = GetParam();
    json colors = c.withColors ? json{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}} : json::array();
    // Saved before the boot, because the colour is chosen when the saved data is loaded during
    // start-up.
    saveProgress(c.progressedLevels);
    LogCapture log;
    bootBoard(board({bulbObject(100, "A", {200}, false), switchObject(200, "S1", 0, 1)}, colors));
    MaterialRef* wall = controller->wallMat.get();
    ASSERT_TRUE(wall);
    ColorRgba got = wall->getColor("_BaseColor");
    // The draw is random, so any of the listed colours is accepted.
    if (c.fromList)
        EXPECT_TRUE(got == ColorRgba(1, 0, 0, 1) || got == ColorRgba(0, 1, 0, 1) || got == ColorRgba(0, 0, 1, 1));
    else EXPECT_EQ(got, ColorRgba(0.5f, 0.6f, 0.7f, 1));
    EXPECT_EQ(log.count(LogLevel::Error, "wallColors"), c.errors);
}

// Progress 2 is the edge: the last level is reached but not passed, so the default colour stays.
// An empty list is an error only when a colour is needed from it, and the wall then keeps the
// default.
INSTANTIATE_TEST_SUITE_P(Progress, LightsWall,
                         ::testing::Values(WallCase{"FirstRun", 1, true, false, 0},
                                           WallCase{"LastLevelNotYetPassed", 2, true, false, 0},
                                           WallCase{"EveryLevelPassed", 3, true, true, 0},
                                           WallCase{"EveryLevelPassedNoColours", 3, false, false, 1},
                                           WallCase{"NoColoursNeededYet", 1, false, false, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LightsRules, WallColoursAreDrawnAtRandom) {
    std::set<float> reds;
    for (int run = 0; run < 8; ++run) {
        // Progress 5 is beyond the 3 that counts as every level passed, so the list is in use.
        saveProgress(5);
        bootBoard(board({bulbObject(100, "A", {200}, false), switchObject(200, "S1", 0, 1)},
                        json{{0.1, 0, 0, 1}, {0.2, 0, 0, 1}, {0.3, 0, 0, 1}, {0.4, 0, 0, 1}}));
        // Advances the engine's generator by a different amount in each run. Should every boot
        // start it in the same state, the draws would still come from different points in its
        // sequence.
        for (int i = 0; i < run; ++i) engine->random().value();
        controller->RandomizeBG();
        reds.insert(controller->wallMat->getColor("_BaseColor").r);
    }
    EXPECT_GT(reds.size(), 1u);
    // Exact comparison is intended: a blend of two listed colours would fail.
    for (float r : reds) EXPECT_TRUE(r == 0.1f || r == 0.2f || r == 0.3f || r == 0.4f) << r;
}

TEST_F(LightsRules, ControllerAfterTheGameRootMissesTheDataLoad) {
    // The game controller raises its data-loaded event on its first frame; a level
    // controller whose first frame comes later never hears it, so levels list it first.
    saveProgress(5);
    bootBoard(board({bulbObject(100, "A", {200}, false), switchObject(200, "S1", 0, 1)}, json{{1, 0, 0, 1}}),
              /*controllerFirst=*/false);
    // White is neither the listed red nor the default (0.5, 0.6, 0.7), which shows that no colour
    // was chosen at all, not that the default was picked.
    EXPECT_EQ(controller->wallMat->getColor("_BaseColor"), ColorRgba(1, 1, 1, 1));
}

// The listener calls ToggleButton on the switch that is still handling its own tap. If the inner
// call were accepted, it would flip the bulb back and the board would look untouched.
TEST_F(LightsRules, ListenerThatTapsTheSameSwitchAgainIsRefusedOnce) {
    json loop = switchObject(200, "Loop", 0, 1);
    loop["components"][0]["fields"]["onToggleSwitch"] =
        json{{{"target", 200}, {"behaviour", "Kexo_Switch"}, {"op", "ToggleButton"}}};
    bootBoard(board({bulbObject(100, "A", {200}, false), keeper(), loop}));
    LogCapture log;
    tap(switchNamed("Loop")->object());
    EXPECT_TRUE(bulbNamed("A")->isOn) << "the tap itself still flips its bulb once";
    EXPECT_TRUE(switchNamed("Loop")->isOn);
    tap(switchNamed("Loop")->object());
    EXPECT_FALSE(bulbNamed("A")->isOn);
    // The listener is refused on both taps, but the error is logged for the first one only.
    EXPECT_EQ(log.count(LogLevel::Error, "taps this switch again"), 1);
}

TEST_F(LightsRules, MissingPartsAreReportedOnceAndPlayGoesOn) {
    // Besides S1 this bulb lists id 999, which belongs to the inactive switch below.
    json bare = bulbObject(100, "Bare", {200, 999}, false);
    bare["components"][0]["fields"].erase("bulb");
    json sw = switchObject(200, "S1", 0, 1);
    sw["components"][0]["fields"].erase("switchMesh");
    sw["components"][0]["fields"].erase("cableMat");
    json wrongIndex = bulbObject(101, "WrongIndex", {200}, false);
    wrongIndex["components"][0]["fields"]["materialIndex"] = 3;
    json nowhere = switchObject(999, "Hidden", 3, 2);
    nowhere["active"] = false;
    // Capture starts before the boot because these errors are already logged by the time it
    // returns.
    LogCapture log;
    bootBoard(board({bare, wrongIndex, keeper(), sw, nowhere}));
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Light.bulb"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Light.materialIndex"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Switch.switchMesh"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Switch.cableMat"), 1);
    // An odd number of taps leaves both bulbs lit, and the repeats give each error a chance to be
    // logged again. The keeper stops a win from refusing the later taps.
    for (int i = 0; i < 3; ++i) tap(switchNamed("S1")->object());
    EXPECT_TRUE(bulbNamed("Bare")->isOn);
    EXPECT_TRUE(bulbNamed("WrongIndex")->isOn);
    // The same counts as before the taps: the switch and its bulbs flip without their parts and
    // add no new error lines.
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Light.bulb"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Switch.switchMesh"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Kexo_Switch.cableMat"), 1);
}
