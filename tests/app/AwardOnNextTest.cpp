// Money and progress are the player's the moment they are earned: a level's award
// is in the balance at the win, so a "next" tapped as soon as the panel opens saves
// it; and "next" commits the counters and the scene keys of the level it opens in
// one save, so that no kill between two saves can resume the wrong level.
#include "tests/support/LevelFixture.h"

#include "behaviours/LevelOutcome.h"
#include "engine/core/Engine.h"
#include "engine/core/Preferences.h"
#include "engine/ui/UiText.h"
#include "minigames/lights/LightsBoard.h"
#include "minigames/race/RaceAutopilot.h"

#include <algorithm>

using namespace sb;
using nlohmann::json;

namespace sbtest {

namespace {

const std::string kCanvas = "GameRoot/UI/Canvas/";

enum class Play { SolvePuzzle, RaceToTheLine, OutcomeDecides };

struct WinCase {
    const char* scene;
    Play play;
};

} // namespace

struct AwardOnNext : LevelFixture, ::testing::WithParamInterface<WinCase> {
    // The panel that opened, once one did.
    std::string openPanel() const {
        for (const char* p : {"LevelCompleteStarsPanel", "LevelCompleteScorePanel"})
            if (visible(kCanvas + p)) return kCanvas + p;
        return "";
    }
    // The store as it is on disk, once the save writer has finished.
    std::map<std::string, int> savedOnDisk() {
        for (int i = 0; i < 600 && engine->saves().busy(); ++i) frames(1);
        PreferencesStore disk;
        disk.open(saveDir.string());
        return disk.values();
    }
    void win(Play play) {
        switch (play) {
        case Play::SolvePuzzle: {
            // The board's fewest taps, as a player finds them.
            std::vector<std::string> errors;
            for (const LightsLevelCheck& c : checkLightsLevels(std::string(SB_SOURCE_DIR) + "/data", errors)) {
                if (c.scenePath != "scenes/" + scene().name() + ".json" || !c.ok()) continue;
                for (int t : c.solution.taps) {
                    tap(c.board.switchPaths[size_t(t)]);
                    seconds(0.3);
                }
            }
            break;
        }
        case Play::RaceToTheLine: {
            seconds(1.5); // into the countdown, the finger down before the start
            RaceAutopilot pilot(*engine);
            pilot.fingerDown(540);
            frames(1);
            for (int i = 0; i < 60 * 90 && !levelCompleteShown() && !gameOverShown(); ++i) {
                pilot.drive();
                frames(1);
            }
            pilot.fingerUp();
            break;
        }
        case Play::OutcomeDecides:
            // A mini-game whose glue in scene data decides the win, as its counter would.
            if (LevelOutcome* outcome = LevelOutcome::of(scene())) outcome->Win();
            break;
        }
    }
};

TEST_P(AwardOnNext, ANextTappedTwoFramesAfterThePanelKeepsTheAward) {
    const WinCase& c = GetParam();
    boot(c.scene);
    startLevel();
    const int before = money();
    LevelOutcome* outcome = LevelOutcome::of(scene());
    ASSERT_TRUE(outcome) << c.scene;
    const int index = scene().buildIndex();
    const int nextIndex = gc->nextLevel.buildIndex();
    // What the next level's first frame would make "PreviousScene": the "LastScene" of now.
    const int previous = engine->prefs().getInt("LastScene");

    win(c.play);
    const int award = outcome->money; // the race's grows with the platform reached
    ASSERT_GT(award, 0) << c.scene;
    ASSERT_TRUE(outcome->won) << c.scene << " was not won (lost: " << gameOverShown() << ", decided "
                              << outcome->decided << ")";
    EXPECT_EQ(money(), before + award) << "the award is in the balance at the win";
    auto awarded = traceOf("money_awarded");
    ASSERT_EQ(awarded.size(), 1u);
    EXPECT_EQ(awarded[0]["amount"], award);
    EXPECT_EQ(awarded[0]["balance"], before + award);
    EXPECT_EQ(traceOf("level_won").size(), 1u);
    EXPECT_EQ(traceOf("level_won")[0]["scene"], c.scene);

    for (int i = 0; i < 120 && openPanel().empty(); ++i) frames(1);
    const std::string panel = openPanel();
    ASSERT_FALSE(panel.empty()) << c.scene << ": no level-complete panel";
    frames(2);
    trace.clear();
    click(panel + "/NextButton");
    for (int i = 0; i < 30 && scene().buildIndex() == index; ++i) frames(1);
    ASSERT_EQ(scene().buildIndex(), nextIndex) << "next opens the level loaded meanwhile";
    frames(2);

    const std::map<std::string, int> disk = savedOnDisk();
    EXPECT_EQ(disk.at("currentMoney"), before + award) << c.scene << ": the award is saved";
    EXPECT_EQ(disk.at("LastScene"), nextIndex);
    EXPECT_EQ(disk.at("PreviousScene"), previous);
    SceneObject* shown = find(kCanvas + "TotalMoneyPanel/MoneyText");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getComponent<UiText>()->text, std::to_string(before + award)) << "the next level's HUD";

    // Every durable save that carries the counters carries the scene keys too, and
    // the next level's own first frame does not save them a second time.
    auto saves = traceOf("prefs_saved");
    ASSERT_FALSE(saves.empty());
    for (const json& s : saves) {
        const auto keys = s["keys"].get<std::vector<std::string>>();
        auto has = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
        EXPECT_EQ(has("progressedLevels"), has("LastScene")) << s.dump();
        EXPECT_EQ(has("currentMoney"), has("PreviousScene")) << s.dump();
    }
    EXPECT_EQ(saves.size(), 1u) << "one commit for the one tap";
}

INSTANTIATE_TEST_SUITE_P(LevelKinds, AwardOnNext,
                         ::testing::Values(WinCase{"Lights1", Play::SolvePuzzle}, WinCase{"Race", Play::RaceToTheLine},
                                           WinCase{"Hole", Play::OutcomeDecides}),
                         [](const auto& info) { return std::string(info.param.scene); });

} // namespace sbtest
