/*
 * Runs the game flow frame by frame in a booted engine and checks what it leaves behind: stored
 * preferences, analytics lines, traced scene loads and the active scene index. A test first writes
 * a data folder in which scene 0 is the loader and the levels follow, then usually boots one of
 * them. Preferences are seeded either as a file before the boot or through the store after it. The
 * game advances only inside frames(), so the order of seeding, booting and stepping decides which
 * values it sees. Restart and next are triggered by queued keys or by calling the GameController
 * directly.
 */
#include "GameFlowFixture.h"

#include "core/GameController.h"
#include "core/GameManager.h"
#include "core/LevelLoader.h"
#include "engine/core/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace sb;
using sbtest::GameFlowFixture;

namespace {
// Looked up afresh at each call, because a scene change or a new boot leaves an earlier pointer
// behind. An active scene must exist.
GameController* controller(Engine& e) { return e.activeScene()->findObjectOfType<GameController>(); }
} // namespace

// The save folder is empty, so the run has to create every key itself. Reading with a default of
// -1 tells a key that was never written from a stored 0, which matters for currentMoney.
TEST_F(GameFlowFixture, FirstLaunchThroughTheLoader) {
    writeData(3);
    boot(0);
    frames(120);
    PreferencesStore& p = engine->prefs();
    EXPECT_EQ(p.getInt("currentLevel", -1), 1);
    EXPECT_EQ(p.getInt("progressedLevels", -1), 1);
    EXPECT_EQ(p.getInt("currentMoney", -1), 0);
    EXPECT_EQ(p.getInt("LastScene", -1), 1);
    EXPECT_EQ(p.getInt("PreviousScene", -1), 1);
    auto activated = traceOf("scene_activated");
    // Loader and level 1 only: even after 120 frames level 2 must not have become active by
    // itself.
    ASSERT_EQ(activated.size(), 2u);
    EXPECT_EQ(activated[0]["index"], 0);
    EXPECT_EQ(activated[1]["index"], 1);
    // Loader: initialise and the new-user tag; level 1: initialise and its start event.
    EXPECT_EQ(analytics(), (std::vector<std::string>{"initialise:::", "custom_dimension:::new_user_tag",
                                                     "initialise:::", "progression:start:1:"}));
}

// The first boot only puts the values into the store; the second starts from what was saved. After
// one frame the loader must still show 7 and 6 unchanged.
TEST_F(GameFlowFixture, ReturningPlayerResumesTheLastSceneAndTheLoaderLeavesTheKeys) {
    writeData(11);
    boot(0);
    engine->prefs().setInt("currentLevel", 6);
    engine->prefs().setInt("progressedLevels", 6);
    engine->prefs().setInt("LastScene", 7);
    engine->prefs().setInt("PreviousScene", 6);
    frames(1);
    boot(0); // a new process with that save
    frames(1);
    EXPECT_EQ(engine->prefs().getInt("LastScene"), 7);
    EXPECT_EQ(engine->prefs().getInt("PreviousScene"), 6);
    frames(5);
    EXPECT_EQ(activeIndex(), 7);
    EXPECT_EQ(engine->prefs().getInt("LastScene"), 7);
    // Entering a level moves the old LastScene into PreviousScene and then writes the level's own
    // index, so resuming scene 7 over a stored 7 leaves 7 in both.
    EXPECT_EQ(engine->prefs().getInt("PreviousScene"), 7);
}

TEST_F(GameFlowFixture, StartingLevelSevenAfterSixShiftsTheSceneKeys) {
    writeData(11);
    // Booting scene 6 over these keys turns LastScene 5 into 6; loading scene 7 then moves that 6
    // into PreviousScene.
    seedSave({{"currentLevel", 5}, {"progressedLevels", 5}, {"LastScene", 5}, {"PreviousScene", 4}});
    boot(6);
    frames(2);
    EXPECT_EQ(engine->prefs().getInt("LastScene"), 6);
    engine->loadScene(7);
    frames(3);
    EXPECT_EQ(activeIndex(), 7);
    EXPECT_EQ(engine->prefs().getInt("PreviousScene"), 6);
    EXPECT_EQ(engine->prefs().getInt("LastScene"), 7);
}

TEST_F(GameFlowFixture, RestartReportsFailureAndReloadsTheActiveLevelNotThePreloadedOne) {
    writeData(11);
    seedSave({{"currentLevel", 6}, {"progressedLevels", 6}, {"LastScene", 7}, {"PreviousScene", 6}});
    boot(7);
    frames(2);
    // Lines sent when the level was first entered are counted here, so the checks below look only
    // at what the restart adds.
    auto before = analytics().size();
    engine->input().queueKey("F1", true);
    frames(3);
    EXPECT_EQ(activeIndex(), 7);
    auto a = analytics();
    // The restart adds the fail event, then a line from the reloaded level setting itself up, then
    // its start event at before + 2. The fail event carries the progressed count 6, not the scene
    // index 7.
    ASSERT_GE(a.size(), before + 3);
    EXPECT_EQ(a[before], "progression:fail:6:");
    // The reloaded level reads the stored count again (nothing was saved).
    EXPECT_EQ(a[before + 2], "progression:start:" + std::to_string(engine->prefs().getInt("progressedLevels")) + ":");
    EXPECT_EQ(engine->prefs().getInt("PreviousScene"), 7);
    EXPECT_EQ(engine->prefs().getInt("LastScene"), 7);
}

// With 4 levels progressed the next scene is 5, which must already be loading in the background
// while level 4 is played. The key press then saves 5 in both counters and 30 + 5 = 35 money,
// reports level 4 as complete and starts level 5.
TEST_F(GameFlowFixture, NextSavesBothCountersAndSwitchesToThePreloadedSceneAtOnce) {
    writeData(11);
    boot(0);
    engine->prefs().setInt("currentLevel", 4);
    engine->prefs().setInt("progressedLevels", 4);
    engine->prefs().setInt("currentMoney", 30);
    engine->prefs().setInt("LastScene", 4);
    frames(6);
    ASSERT_EQ(activeIndex(), 4);
    auto loads = traceOf("scene_load_started");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["index"], 5);
    EXPECT_EQ(loads.back()["mode"], "background");
    controller(*engine)->IncrementMoney(5);
    // Cleared so that a second load of scene 5 would show up; the one load allowed after this is
    // the preload of scene 6.
    trace.clear();
    engine->input().queueKey("F2", true);
    frames(1);
    auto activated = traceOf("scene_activated");
    frames(1);
    // The trace keeps growing, so this second reading also covers the frame before it.
    activated = traceOf("scene_activated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]["index"], 5);
    // No new read of the next scene was needed: it was held in the background.
    EXPECT_TRUE(traceOf("scene_load_started").size() == 1u && traceOf("scene_load_started")[0]["index"] == 6);
    EXPECT_EQ(engine->prefs().getInt("currentLevel"), 5);
    EXPECT_EQ(engine->prefs().getInt("progressedLevels"), 5);
    EXPECT_EQ(engine->prefs().getInt("currentMoney"), 35);
    auto a = analytics();
    EXPECT_NE(std::find(a.begin(), a.end(), "progression:complete:4:"), a.end());
    EXPECT_EQ(a.back(), "progression:start:5:");
}

// Adding 1000 to 2147483600 would pass the largest int by 953, and signed overflow is undefined in
// C++. The money must stop at 2147483647, and both counters, already there, must not step past it.
TEST_F(GameFlowFixture, CountersAtTheTopOfTheRangeSaturateOnNext) {
    writeData(4);
    boot(0);
    engine->prefs().setInt("currentLevel", 2147483647);
    engine->prefs().setInt("progressedLevels", 2147483647);
    engine->prefs().setInt("currentMoney", 2147483600);
    engine->prefs().setInt("LastScene", 2);
    frames(6);
    ASSERT_EQ(activeIndex(), 2);
    controller(*engine)->IncrementMoney(1000);
    controller(*engine)->OnNextButton();
    frames(2);
    EXPECT_EQ(engine->prefs().getInt("currentLevel"), 2147483647);
    EXPECT_EQ(engine->prefs().getInt("progressedLevels"), 2147483647);
    EXPECT_EQ(engine->prefs().getInt("currentMoney"), 2147483647);
    EXPECT_GE(activeIndex(), 1); // still a level of the build list
}

// The values 2 and -1 are the telling cases: a plain non-zero test would switch both on.
TEST_F(GameFlowFixture, StoredSwitchesApplyAndOnlyExactlyOneMeansOn) {
    writeData(3);
    struct Case {
        int stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto c : cases) {
        boot(1);
        engine->prefs().setInt("canSFX", c.stored);
        engine->prefs().setInt("canVibrate", c.stored);
        frames(1);
        // The first run serves to store the values; the GameManager checked below belongs to this
        // second one, which starts from the saved switches.
        boot(1);
        frames(1);
        GameManager* gm = engine->activeScene()->findObjectOfType<GameManager>();
        EXPECT_EQ(gm->canSFX, c.on) << c.stored;
        EXPECT_EQ(gm->canVibrate, c.on) << c.stored;
    }
}

TEST_F(GameFlowFixture, ZeroGravityLeavesTheEngineGravityAndTheDefaultSetsIt) {
    writeData(3, R"("gravity": [0, 0, 0])");
    boot(1);
    // Set after the boot but before the first frame, in which the game applies its own gravity. If
    // (1, 2, 3) is still there afterwards, the zero vector was skipped rather than applied.
    engine->physics().gravity = {1, 2, 3};
    frames(1);
    EXPECT_EQ(engine->physics().gravity, (Vec3{1, 2, 3}));
    // Writing the data again drops the gravity field, so the next boot falls back on the
    // component's default.
    writeData(3);
    boot(1);
    frames(1);
    EXPECT_EQ(engine->physics().gravity, (Vec3{0, -10, 0}));
    EXPECT_EQ(engine->time().targetFrameRate, 60);
}

// Eleven scenes leave levels 1 to 10. Below 10 the next level is p + 1. From 10 on, the remainder
// of p by 10 decides: 0 gives level 10, as for 20; 1 gives a random level from 2 to 9, as for 11
// and 21; anything else is the level itself, so 13 gives 3.
TEST_F(GameFlowFixture, LoopReplayFollowsTheRemainderRuleForElevenScenes) {
    writeData(11);
    boot(1);
    frames(1);
    GameController* gc = controller(*engine);
    struct Row {
        int p;
        int lo, hi; // expected range, inclusive
    } rows[] = {{1, 2, 2},  {5, 6, 6},  {9, 10, 10},  {10, 10, 10}, {11, 2, 9}, {12, 2, 2},
                {13, 3, 3}, {19, 9, 9}, {20, 10, 10}, {21, 2, 9},   {22, 2, 2}};
    for (auto r : rows) {
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            // Set again before each draw, so that all draws of a row start from the same count
            // whatever the call does to it.
            gc->progressedLevels = r.p;
            seen.insert(gc->GetNextLevelToLoad());
        }
        EXPECT_GE(*seen.begin(), r.lo) << "p = " << r.p;
        EXPECT_LE(*seen.rbegin(), r.hi) << "p = " << r.p;
        // For the random rows, staying within the range is not enough: 200 draws must hit all
        // eight levels from 2 to 9, which an even draw is next to certain to do.
        if (r.lo != r.hi) {
            EXPECT_EQ(int(seen.size()), r.hi - r.lo + 1) << "p = " << r.p;
        }
    }
}

// Levels 2 to 10 can be replayed, and leaving out the previous scene 6 and the active scene 7
// leaves seven. Out of 7000 draws each should come up about 1000 times. The standard deviation is
// near 29, so a margin of 150 lets an even draw pass and catches a skewed one.
TEST_F(GameFlowFixture, RandomReplayDrawsUniformlyAmongTheAllowedLevels) {
    writeData(11, R"("replayState": "Random")");
    boot(7);
    engine->prefs().setInt("LastScene", 6);
    frames(1); // PreviousScene becomes 6, LastScene 7
    GameController* gc = controller(*engine);
    gc->progressedLevels = 15;
    std::map<int, int> counts;
    for (int i = 0; i < 7000; ++i) counts[gc->GetNextLevelToLoad()]++;
    // The size has to be checked before the loop below, whose operator[] would insert an entry for
    // a level that was never drawn.
    EXPECT_EQ(counts.size(), 7u);
    for (int allowed : {2, 3, 4, 5, 8, 9, 10}) EXPECT_NEAR(counts[allowed], 1000, 150) << allowed;
    EXPECT_EQ(counts.count(6) + counts.count(7) + counts.count(0) + counts.count(1), 0u);
}

TEST_F(GameFlowFixture, RandomReplayWithTooFewLevelsDropsTheExclusionsInsteadOfHanging) {
    struct Case {
        int scenes, active, previous;
        std::set<int> expected;
    } cases[] = {
        {4, 3, 2, {3}}, // only 2 and 3: 2 is the previous scene, then the active one is all that is left
        {4, 2, 3, {2}},
        {3, 2, 2, {2}}, // a single replayable level
        {5, 3, 4, {2}},
    };
    for (auto& c : cases) {
        writeData(c.scenes, R"("replayState": "Random")");
        boot(c.active);
        frames(1);
        // Written after the first frame, because entering the level shifts the scene keys and
        // would overwrite it.
        engine->prefs().setInt("PreviousScene", c.previous);
        GameController* gc = controller(*engine);
        gc->progressedLevels = 40;
        std::set<int> seen;
        for (int i = 0; i < 100; ++i) seen.insert(gc->GetNextLevelToLoad());
        // Exclusions are dropped one at a time only when nothing else remains.
        std::set<int> allowed;
        for (int s = 2; s < c.scenes; ++s)
            if (s != c.active && s != c.previous) allowed.insert(s);
        if (allowed.empty())
            for (int s = 2; s < c.scenes; ++s)
                if (s != c.active) allowed.insert(s);
        // With three scenes, level 2 is the sole candidate and also the active one, so both passes
        // above come up empty and this one yields 2.
        if (allowed.empty())
            for (int s = 2; s < c.scenes; ++s) allowed.insert(s);
        EXPECT_EQ(seen, allowed) << c.scenes << " " << c.active << " " << c.previous;
    }
}

// With four scenes the levels are 1 to 3. The stored values try the loader itself, an index past
// the end and a negative one; each must lead to level 1 with a single warning.
TEST_F(GameFlowFixture, AStoredSceneOutsideTheLevelsIsNotLoaded) {
    writeData(4);
    for (int bad : {0, 9, -3}) {
        trace.clear();
        boot(0);
        engine->prefs().setInt("currentLevel", 2);
        engine->prefs().setInt("LastScene", bad);
        // Created inside the loop and after the boot, so each count covers one bad value only.
        LogCapture log;
        frames(6);
        EXPECT_EQ(activeIndex(), 1) << bad;
        EXPECT_EQ(log.count(LogLevel::Warning, "LastScene"), 1) << bad;
    }
}

TEST_F(GameFlowFixture, ABrokenLevelSendsThePlayerBackToTheLoaderWithoutTouchingTheSave) {
    writeData(4);
    // Has to come after writeData, which writes a working Level2.json of its own.
    writeFile("scenes/Level2.json", R"({"objects": [{"components": [{"type": "NoSuchThing"}]}]})");
    LogCapture log;
    boot(1);
    frames(2);
    EXPECT_EQ(activeIndex(), 1); // a broken preload does not interrupt the level being played
    auto saved = engine->prefs().values();
    controller(*engine)->OnNextButton(); // level 2 is the preloaded one, and it failed to load
    // The press still counts level 1 as done, so currentLevel is expected to go from 1 to 2
    // although level 2 can't be opened.
    saved["currentLevel"] = 2;
    saved["progressedLevels"] = 2;
    frames(3);
    EXPECT_EQ(activeIndex(), 0);
    EXPECT_FALSE(engine->lastLoadError().empty());
    EXPECT_GE(log.count(LogLevel::Error, "NoSuchThing"), 1);
    EXPECT_EQ(engine->prefs().getInt("currentLevel"), saved["currentLevel"]);
}

TEST_F(GameFlowFixture, AKilledProcessResumesWithNothingSavedLost) {
    writeData(4);
    boot(0);
    frames(10); // in level 1
    controller(*engine)->OnNextButton();
    frames(2); // in level 2, saved at the end of the frame of the press
    ASSERT_EQ(activeIndex(), 2);
    // Killed once what the game saved is durable: its writer has reported it.
    engine->saves().waitIdle();
    // "Kill": copy the save folder as it is on disk now (the writer may be renaming a
    // file meanwhile: what vanishes is not copied) and start a new process on the copy.
    std::filesystem::path copy = saveDir.string() + "-killed";
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    for (const auto& f : std::filesystem::directory_iterator(saveDir)) {
        std::error_code gone;
        // The overload with an error code reports a vanished file through it instead of throwing,
        // so the loop goes on to the next file.
        std::filesystem::copy_file(f.path(), copy / f.path().filename(), gone);
    }
    // The old world goes only after the copy is made, so nothing it writes while closing can reach
    // the folder the new one starts from.
    world.reset();
    saveDir = copy;
    boot(0);
    frames(6);
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_EQ(engine->prefs().getInt("progressedLevels"), 2);
    std::filesystem::remove_all(copy);
}

TEST_F(GameFlowFixture, ACorruptStoreStartsAsANewPlayer) {
    writeData(3);
    std::filesystem::create_directories(saveDir);
    // The text breaks off inside a key, so it doesn't parse as JSON. The readable 9 before the
    // break must not be salvaged: the run has to begin at level 1 and send the new-user tag.
    std::ofstream(saveDir / "prefs.json") << "{\"currentLevel\": 9, \"Last";
    boot(0);
    frames(10);
    EXPECT_EQ(engine->prefs().getInt("currentLevel"), 1);
    EXPECT_EQ(activeIndex(), 1);
    auto a = analytics();
    EXPECT_NE(std::find(a.begin(), a.end(), "custom_dimension:::new_user_tag"), a.end());
}

TEST_F(GameFlowFixture, TheLevelLoaderLoadsTheStoredLastScene) {
    writeData(5);
    boot(0);
    engine->prefs().setInt("LastScene", 3);
    // Called by hand before any frame has run, so one frame is enough to arrive in scene 3.
    engine->activeScene()->findObjectOfType<LevelLoader>()->LoadLevel();
    frames(1);
    EXPECT_EQ(activeIndex(), 3);
}

// Each game root would run a game flow of its own (and keep a background load):
// a scene with more than one is refused before it is shown.
TEST_F(GameFlowFixture, ALevelWithTwoGameRootsIsRefused) {
    writeData(3);
    writeFile("scenes/Level2.json", R"({"name": "Level2", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json"},
        {"id": 2, "prefab": "prefabs/GameRoot.json"}]})");
    // Works on the data files alone, without booting an engine. One matching entry is enough,
    // whatever else the list reports.
    auto problems = sb::validateData(dataDir.string());
    bool said = false;
    for (auto& p : problems)
        said |= p.file == "scenes/Level2.json" && p.reason.find("2 objects with a GameController") != std::string::npos;
    EXPECT_TRUE(said);
}
