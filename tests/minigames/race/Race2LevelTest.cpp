// The long race (Race2), played headless through the interface and the finger:
// harder than the first course (a skilled run no longer leads at the line), won
// by more than one way of steering within a minute, and lost by a swimmer who
// stops steering.
#include "RaceFixture.h"

#include "core/GameController.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/UiText.h"
#include "minigames/race/Pavu_Bouncer.h"

#include <algorithm>
#include <string>

using namespace sb;

namespace sbtest {

namespace {

const char* const kCanvas = "GameRoot/UI/Canvas";
std::string panel(const char* name) { return std::string(kCanvas) + "/" + name; }

// A way of steering: the skilled or the careful finger, moved only every `every`
// frames (a slower hand holds the finger still in between).
struct Steering {
    const char* name;
    RaceAutopilot::Style style;
    int every;
};

class Race2 : public RaceFixture {
protected:
    // Taps the start screen and steers until a panel opens (or 90 s pass); the
    // seconds from the tap to the panel. With `stopAtZ`, the hand stops steering
    // (the finger stays where it is) once the swimmer is that far along.
    double play(const Steering& s, float stopAtZ = 1e9f) {
        click(panel("StartPanel"));
        fingerDown(540, s.style);
        const double start = engine->time().time;
        for (int f = 0; !decided() && f < 60 * 90; ++f) {
            if (f % s.every == 0 && player->transform().position().z < stopAtZ) drive();
            else frames(1);
        }
        const double took = engine->time().time - start;
        fingerUp();
        return took;
    }
    bool decided() const { return visible(panel("LevelCompleteScorePanel")) || visible(panel("GameOverPanel")); }

    struct Course {
        int obstacles = 0, freeDucks = 0;
        float finishZ = 0, fastestRival = 0, slowestRival = 1e9f;
    };
    Course course() {
        Course c;
        c.finishZ = player->finishLine->position().z;
        // Before the line: the booms past it are the same on both courses.
        for (SceneObject* o : scene().findAllWithTag("Obstacle"))
            c.obstacles += o->transform().position().z < c.finishZ;
        for (SceneObject* d : scene().findAllWithTag("Target")) c.freeDucks += isFreeDuck(*d);
        for (Pavu_Bot* b : bots) {
            c.fastestRival = std::max(c.fastestRival, b->agent->speed);
            c.slowestRival = std::min(c.slowestRival, b->agent->speed);
        }
        return c;
    }
};

} // namespace

TEST_F(Race2, IsALongerCourseWithMoreObstaclesAndFasterRivals) {
    boot(1, "Race");
    const Course first = course();
    world.reset();
    boot(1, "Race2");
    const Course second = course();
    EXPECT_GE(second.finishZ, first.finishZ * 1.4f) << "half as long again";
    EXPECT_GE(second.obstacles, first.obstacles + 12);
    EXPECT_LE(second.freeDucks / second.finishZ, first.freeDucks / first.finishZ)
        << "no more ducks to a unit of course";
    EXPECT_GT(second.slowestRival, first.slowestRival);
    EXPECT_GT(second.fastestRival, first.fastestRival);
    EXPECT_EQ(raceIndex(), engine->sceneCount() - 1) << "after the other second levels";
}

TEST_F(Race2, ASkilledPlayerWinsWithinAMinuteAndIsPaidOnNext) {
    boot(1, "Race2");
    frames(1);
    auto* gc = scene().findObjectOfType<GameController>();
    ASSERT_TRUE(gc);
    const int before = gc->currentMoney;
    EXPECT_TRUE(visible(panel("StartPanel")));
    EXPECT_EQ(find(panel("StartPanel/Subtitle"))->getComponent<UiText>()->text, "drag sideways to steer past the logs");
    std::string atTheLine;
    click(panel("StartPanel"));
    fingerDown();
    const double start = engine->time().time;
    for (int f = 0; !decided() && f < 60 * 90; ++f) {
        drive();
        if (player->hasCrossedFinishLine && atTheLine.empty()) atTheLine = ui->positionText->text;
    }
    const double took = engine->time().time - start;
    fingerUp();
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel"))) << "drowned at z " << player->transform().position().z;
    EXPECT_GE(took, 15);
    EXPECT_LE(took, 60);
    EXPECT_EQ(player->multipler, 5) << "a skilled run reaches the last platform";
    EXPECT_EQ(ui->highScoreTxt->text, atTheLine);
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countPreset("failure"), 0);
    seconds(2.5);
    EXPECT_EQ(gc->currentMoney, before + player->money * 5);
    click(panel("LevelCompleteScorePanel/NextButton"));
    frames(2);
    EXPECT_EQ(engine->prefs().getInt("currentMoney"), before + 50 * 5) << "saved on next";
}

// More than one way of steering wins: the skilled and the careful finger, each
// moved every frame or only now and then, all reach the end within 15 to 60 s.
TEST_F(Race2, TheSteeringRhythmsOfTheTableWin) {
    const Steering table[] = {{"skilled, every 3rd frame", RaceAutopilot::Style::Skilled, 3},
                              {"skilled, every 6th frame", RaceAutopilot::Style::Skilled, 6},
                              {"careful, every frame", RaceAutopilot::Style::Careful, 1},
                              {"careful, every 4th frame", RaceAutopilot::Style::Careful, 4}};
    for (const Steering& s : table) {
        SCOPED_TRACE(s.name);
        boot(1, "Race2");
        frames(1);
        const double took = play(s);
        EXPECT_TRUE(visible(panel("LevelCompleteScorePanel"))) << "lost at z " << player->transform().position().z;
        EXPECT_FALSE(visible(panel("GameOverPanel")));
        EXPECT_GE(took, 15);
        EXPECT_LE(took, 60);
        EXPECT_GE(player->multipler, 1);
        world.reset();
        trace.clear();
    }
}

// Not steering at all runs into the first log; steering through the first stretch
// and then letting the finger rest runs into the long course's own rows. Either way
// the duck is knocked off, the swimmer drowns and the level is lost.
TEST_F(Race2, ASwimmerWhoStopsSteeringDrowns) {
    const struct {
        float stopAtZ;
        float lostAfterZ;
    } cases[] = {{0, 20}, {226, 228}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stops steering at z " + std::to_string(c.stopAtZ));
        boot(1, "Race2");
        frames(1);
        play({"skilled", RaceAutopilot::Style::Skilled, 1}, c.stopAtZ);
        ASSERT_TRUE(visible(panel("GameOverPanel")));
        EXPECT_FALSE(visible(panel("LevelCompleteScorePanel")));
        EXPECT_FALSE(player->hasCrossedFinishLine);
        EXPECT_GT(player->transform().position().z, c.lostAfterZ);
        EXPECT_EQ(countPreset("failure"), 1);
        EXPECT_EQ(countPreset("success"), 0);
        world.reset();
        trace.clear();
    }
}

} // namespace sbtest
