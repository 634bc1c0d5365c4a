// The shipped levels as a player meets them: the puzzles' rewards, sounds and
// vibration switch, settings during play, the game sent to the background, and
// a broken level met on the way.
#include "tests/support/LevelFixture.h"

#include "app/GameApp.h"
#include "core/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UiText.h"
#include "minigames/lights/LightsBoard.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace sb;
using nlohmann::json;

namespace sbtest {

namespace {

const char* const kCanvas = "GameRoot/UI/Canvas";
std::string panel(const std::string& name) { return std::string(kCanvas) + "/" + name; }

std::string dataDir() { return std::string(SB_SOURCE_DIR) + "/data"; }

// Checks the boards once per process and keeps the result, so pointers handed out by `level` stay
// valid for the whole run. The error texts are dropped here; a test sees a bad board through
// `ok()` instead.
const std::vector<LightsLevelCheck>& lightsLevels() {
    static const std::vector<LightsLevelCheck> levels = [] {
        std::vector<std::string> errors;
        return checkLightsLevels(dataDir(), errors);
    }();
    return levels;
}

// Cuts the folder and the five characters of ".json" off the path: for "scenes/Lights1.json", 19
// characters long, `slash` is 7 and 19 - 7 - 5 = 7 characters remain, "Lights1". A path without a
// slash works too, since npos + 1 wraps to 0.
std::string sceneName(const LightsLevelCheck& c) {
    const std::string& p = c.scenePath;
    const size_t slash = p.rfind('/') + 1;
    return p.substr(slash, p.size() - slash - 5);
}

// Reads in binary, so two reads can be compared byte for byte. A file that cannot be opened gives
// an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The trace holds one JSON value per line. A line that does not parse throws, which fails the test
// rather than skipping the event.
std::vector<json> readTrace(const fs::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

} // namespace

struct LightsFeel : LevelFixture {
    // Returns null for a name without a board, so callers assert on the pointer before using it.
    const LightsLevelCheck* level(const std::string& name) {
        for (const LightsLevelCheck& c : lightsLevels())
            if (sceneName(c) == name) return &c;
        return nullptr;
    }
    // Taps the board's fewest-taps solution, as a player would.
    void solve(const LightsLevelCheck& c) {
        for (int t : c.solution.taps) {
            // Each entry of the solution is an index into `switchPaths`, which gives the scene
            // path to tap.
            tap(c.board.switchPaths[size_t(t)]);
            seconds(0.3);
        }
    }
};

TEST_F(LightsFeel, EveryPuzzleAwardsItsMoneyWithSoundAndSavesItOnNext) {
    // Without a minimum, an empty list would let the loop below pass without playing anything.
    ASSERT_GE(lightsLevels().size(), 3u);
    for (const LightsLevelCheck& c : lightsLevels()) {
        ASSERT_TRUE(c.ok()) << c.scenePath;
        const std::string name = sceneName(c);
        // The sound and haptic counts below are per level, so the events of the level before must
        // be gone before this one boots.
        trace.clear();
        boot(name);
        startLevel();
        // The award is measured against this balance, so the checks hold whatever money the level
        // starts with.
        const int before = money();
        solve(c);
        // The panel, the counter counting up and the cash flying to it.
        SceneObject* flying = find(panel("ExpressionHolder"));
        ASSERT_TRUE(flying);
        // The icons are children of the holder, and the number present can differ from frame to
        // frame. The peak over the 150 frames is kept, so the check does not depend on the frame
        // in which it is reached.
        int most = 0;
        for (int f = 0; f < 150; ++f) {
            frames(1);
            most = std::max(most, flying->transform().childCount());
        }
        EXPECT_GE(most, 3) << name << ": cash icons fly to the counter";
        EXPECT_TRUE(visible(panel("LevelCompleteStarsPanel"))) << name;
        EXPECT_EQ(money(), before + 100) << name;
        auto* counter = find(panel("TotalMoneyPanel/MoneyText"));
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->getComponent<UiText>()->text, std::to_string(before + 100)) << name;
        // The click count is a lower bound of one per tap, while the win's sound and its preset
        // must come exactly once: a win announced twice fails here.
        EXPECT_GE(countSound("audio/switch_click.wav"), int(c.solution.taps.size())) << name;
        EXPECT_GE(countSound("audio/bulb_on.wav"), 1) << name << ": a tap that lights a bulb chimes";
        EXPECT_EQ(countSound("audio/level_complete.wav"), 1) << name;
        EXPECT_EQ(countPreset("success"), 1) << name;

        click(panel("LevelCompleteStarsPanel/NextButton"));
        frames(2);
        EXPECT_EQ(engine->prefs().getInt("currentMoney"), before + 100) << name << ": saved on next";
        // Ends this level's world before the next pass boots another. Scene pointers such as
        // `flying` and `counter` are not to be used after this.
        world.reset();
    }
}

TEST_F(LightsFeel, WithVibrationOffAPuzzleSendsNothingToTheDevice) {
    const LightsLevelCheck* c = level("Lights1");
    ASSERT_TRUE(c && c->ok());
    boot("Lights1");
    click(panel("StartPanel/SettingsButton"));
    click(panel("SettingsPanel/Box/VibrationButton"));
    click(panel("SettingsPanel/Box/CloseButton"));
    ASSERT_FALSE(scene().findObjectOfType<GameManager>()->canVibrate);
    // Cleared after the settings were used and before play begins, so whatever the menu clicks
    // caused counts neither as a device call nor as a suppressed preset.
    world->haptics().clearCalls();
    trace.clear();
    startLevel();
    solve(*c);
    seconds(2);
    ASSERT_TRUE(levelCompleteShown());
    EXPECT_TRUE(world->haptics().calls().empty());
    int suppressed = 0;
    for (const auto& l : traceOf("haptic")) suppressed += l.value("suppressed", false);
    // One preset for each tap and one for the win: a four-tap solution needs at least five
    // suppressed entries.
    EXPECT_GE(suppressed, int(c->solution.taps.size()) + 1) << "QA still sees each preset asked for";
}

TEST_F(LightsFeel, EscapeAndTheHudButtonOpenTheSettingsDuringPlayAndTimeWaits) {
    boot("Race");
    startLevel();
    seconds(2);
    ASSERT_TRUE(visible(panel("HUD")));
    const double t0 = engine->time().time;
    // The key is held for one frame and released in the next, so the later Escape is a new press
    // that closes the settings.
    engine->input().queueKey("Escape", true);
    frames(1);
    engine->input().queueKey("Escape", false);
    frames(1);
    EXPECT_TRUE(visible(panel("SettingsPanel")));
    const double paused = engine->time().time;
    seconds(1);
    EXPECT_DOUBLE_EQ(engine->time().time, paused) << "the level waits while the settings are open";
    EXPECT_GT(paused, t0);
    engine->input().queueKey("Escape", true);
    frames(1);
    engine->input().queueKey("Escape", false);
    frames(1);
    EXPECT_FALSE(visible(panel("SettingsPanel")));
    EXPECT_FALSE(visible(panel("StartPanel"))) << "back to play, not to the start screen";
    EXPECT_TRUE(visible(panel("HUD")));
    seconds(0.5);
    // Half a second of play must move the clock again; the tenth left over is slack for the frames
    // around closing.
    EXPECT_GT(engine->time().time, paused + 0.4);

    // The HUD button is the second way in, and closing with the box's own button must also lead
    // back to play.
    click(panel("HUD/SettingsButton"));
    EXPECT_TRUE(visible(panel("SettingsPanel")));
    click(panel("SettingsPanel/Box/CloseButton"));
    EXPECT_FALSE(visible(panel("SettingsPanel")));
    EXPECT_FALSE(visible(panel("StartPanel")));
}

// Runs of the game itself, as a player or QA starts it.
struct AppFeel : ::testing::Test {
    fs::path root;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / (std::string("sb-feel-") + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // The tests overwrite level files, so each works on its own copy of the data and the
        // source tree stays untouched.
        fs::copy(dataDir(), root / "data", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    // Gives the position in the build list, or -1 when absent. Callers require more than 0,
    // because entry 0 is the loading scene and not a level.
    int indexOf(const std::string& name) {
        json b = json::parse(readFile(root / "data/build.json"));
        for (size_t i = 0; i < b["scenes"].size(); ++i)
            if (b["scenes"][i].get<std::string>() == "scenes/" + name + ".json") return int(i);
        return -1;
    }
    // With `scene` left at -1 the run picks its level from the save; an index names the level
    // outright. The save folder is the same for every run of a test, which is what carries
    // progress from one run to the next.
    GameOptions options(long long frames, int scene = -1) {
        GameOptions o;
        o.dataDir = (root / "data").string();
        o.saveDir = (root / "save").string();
        o.tracePath = (root / "trace.jsonl").string();
        o.headless = true;
        o.frames = frames;
        o.scene = scene;
        return o;
    }
    // A player got as far as `level` and left (the first run of a new save
    // stores level 1 as the last one; the second stores the level played).
    void playedUpTo(int level) {
        for (int run = 0; run < 2; ++run) {
            GameApp app(options(10, level));
            ASSERT_EQ(app.run(), 0);
        }
    }
    // Only writes the file: a run plays it once `inputScript` points to it.
    void script(const std::vector<json>& lines) {
        std::ofstream out(root / "input.jsonl");
        for (const json& l : lines) out << l.dump() << "\n";
    }
};

TEST_F(AppFeel, LosingFocusStopsGameTimeUntilItComesBack) {
    const int race = indexOf("Race");
    ASSERT_GT(race, 0);
    // Play starts at frame 5 and the focus is away from frame 60 to 180, 120 frames or two seconds
    // at 60 a second. The run of 240 frames leaves another 60 after the return.
    script({{{"frame", 5}, {"type", "click"}, {"target", panel("StartPanel")}},
            {{"frame", 60}, {"type", "focus_lost"}},
            {{"frame", 180}, {"type", "focus_gained"}}});
    GameOptions o = options(240, race);
    o.inputScript = (root / "input.jsonl").string();
    double zLost = 0, zBack = 0;
    {
        GameApp app(o);
        app.setFrameHook([&](long long frame, Engine& e) {
            SceneObject* p = e.activeScene() ? e.activeScene()->find("Player") : nullptr;
            if (!p) return;
            // Both samples fall within the time without focus, one just after it begins and one at
            // its end.
            if (frame == 61) zLost = p->transform().position().z;
            if (frame == 180) zBack = p->transform().position().z;
        });
        ASSERT_EQ(app.run(), 0);
    }
    std::vector<double> pauses;
    // Losing and regaining focus each write one such event, stamped with game time, so equal
    // stamps mean the clock stood still between them.
    for (const json& l : readTrace(root / "trace.jsonl"))
        if (l["event"] == "application_pause") pauses.push_back(l["time"].get<double>());
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_DOUBLE_EQ(pauses[0], pauses[1]) << "two seconds in the background are no game time";
    EXPECT_NEAR(zBack, zLost, 1e-4) << "the swimmer does not move meanwhile";
}

TEST_F(AppFeel, ABrokenLevelResumedFromTheSaveSaysSoAndFailsTheRun) {
    const int lights2 = indexOf("Lights2");
    ASSERT_GT(lights2, 0);
    // Must come before the file is broken: these runs load the level and have to exit with 0.
    playedUpTo(lights2);
    {
        std::ofstream broken(root / "data/scenes/Lights2.json");
        // Valid JSON with an unknown component type, so the failure comes from validating the
        // scene and not from parsing it.
        broken << R"({"name": "Lights2", "objects": [{"id": 1, "components": [{"type": "NoSuchBehaviour"}]}]})";
    }
    fs::path prefs;
    for (const auto& f : fs::directory_iterator(root / "save")) prefs = f.path();
    ASSERT_FALSE(prefs.empty());
    // Taken before the failing run, to be compared byte for byte afterwards.
    const std::string saved = readFile(prefs);

    std::string label, message;
    bool wayOn = false;
    int exitCode = 0;
    {
        GameApp app(options(180));
        app.setFrameHook([&](long long, Engine& e) {
            Scene* s = e.activeScene();
            // Only the loading scene shows the failure. The texts are copied out because its
            // objects are gone once the app is destroyed.
            if (!s || s->buildIndex() != 0) return;
            if (auto* l = s->find("LoadingCanvas/Label")) label = l->getComponent<UiText>()->text;
            if (auto* m = s->find("LoadingCanvas/Message")) message = m->getComponent<UiText>()->text;
            if (auto* w = s->find("LoadingCanvas/NextLevelButton")) wayOn = w->isVisible();
        });
        // Has to exist before `run` to catch what the run logs.
        LogCapture log;
        exitCode = app.run();
        EXPECT_GE(log.count(LogLevel::Error, "NoSuchBehaviour"), 1) << "the validator's words";
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(label, "THIS LEVEL COULD NOT BE LOADED");
    EXPECT_NE(message.find("Lights2"), std::string::npos) << message;
    EXPECT_NE(message.find("NoSuchBehaviour"), std::string::npos) << message;
    EXPECT_TRUE(wayOn) << "the player is offered the next level";
    EXPECT_EQ(readFile(prefs), saved) << "nothing saved is touched";
}

TEST_F(AppFeel, TheWayOnFromABrokenLevelIsTheNextLevelThatLoads) {
    const int lights2 = indexOf("Lights2");
    ASSERT_GT(lights2, 0);
    playedUpTo(lights2);
    {
        std::ofstream broken(root / "data/scenes/Lights2.json");
        broken << "{ not json";
    }
    script({{{"frame", 60}, {"type", "click"}, {"target", "LoadingCanvas/NextLevelButton"}}});
    GameOptions o = options(120);
    o.inputScript = (root / "input.jsonl").string();
    int ended = -1;
    {
        GameApp app(o);
        app.setFrameHook([&](long long, Engine& e) {
            // Overwritten every frame, so it ends as the scene the run finished in.
            if (e.activeScene()) ended = e.activeScene()->buildIndex();
        });
        EXPECT_EQ(app.run(), 1) << "the run still reports the broken level";
    }
    EXPECT_EQ(ended, lights2 + 1);
}

TEST_F(AppFeel, SceneOfABrokenLevelFailsInsteadOfStartingAnother) {
    const int lights2 = indexOf("Lights2");
    ASSERT_GT(lights2, 0);
    {
        std::ofstream broken(root / "data/scenes/Lights2.json");
        broken << "{ not json";
    }
    // Here the level is asked for by index, so the failure must end in exit code 1 and an error
    // that names the option.
    GameApp app(options(30, lights2));
    LogCapture log;
    EXPECT_EQ(app.run(), 1);
    EXPECT_GE(log.count(LogLevel::Error, "--scene"), 1);
}

} // namespace sbtest
