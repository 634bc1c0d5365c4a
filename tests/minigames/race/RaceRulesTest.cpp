// The race's rules on small worlds built in code: ranking, the course pieces'
// contacts, the rivals' repositioning and the ends of the race.
#include "MiniRace.h"

#include "engine/render/WorldTextRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sb;

namespace sbtest {

namespace {

// Objects of the scene tagged "Target" (ducks, carried or free).
int duckCount(Scene& s) { return int(s.findAllWithTag("Target").size()); }

// A place, the text shown for it and the largest scale its pulse reaches.
struct PlaceCase {
    int place;
    const char* text;
    float pulse;
};

} // namespace

TEST(RacePlace, SuffixesAndPulseSizes) {
    // The pulse loses 0.1 a place from 1.5 for first down to 1.2 for fourth, then stays there.
    // Twelve is included because it ends in 2 and must still read "12th", not "12nd".
    const PlaceCase cases[] = {{1, "1st", 1.5f}, {2, "2nd", 1.4f}, {3, "3rd", 1.3f},
                               {4, "4th", 1.2f}, {5, "5th", 1.2f}, {12, "12th", 1.2f}};
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(std::to_string(c.place) + Pavu_Player::positionSuffix(c.place), c.text);
        EXPECT_NEAR(Pavu_Player::placePulse(c.place), c.pulse, 1e-5f) << c.place;
    }
}

// Racers without bodies, placed by hand: the ranking alone.
class RaceRanking : public ::testing::Test {
protected:
    // Two rivals start level at z = 0 and the player ten units behind them, so with the line at z
    // = 100 it begins third. The rivals mirror each other about x = 0, which makes their distances
    // to the line equal. The one frame run here lets the first ranking happen before any test
    // looks at it.
    void SetUp() override {
        w.addFinish(100);
        for (float x : {-2.0f, 2.0f}) {
            SceneObject* b = w.scene->createObject("Rival");
            // The tag is what makes these plain objects count as racers; they carry no rival
            // component.
            b->tag = "Bot";
            b->transform().setPosition({x, kRide, 0});
            rivals.push_back(b);
        }
        player = w.addPlayer({0, kRide, -10}, true, false);
        w.frames(1);
    }
    MiniRace w;
    Pavu_Player* player = nullptr;
    std::vector<SceneObject*> rivals;
};

TEST_F(RaceRanking, ShownFromTheFirstFrameWithThePlayerListedLast) {
    ASSERT_EQ(player->racers.size(), 3u);
    EXPECT_EQ(player->racers.back().get(), &player->transform());
    EXPECT_EQ(player->curPosition, 3);
    EXPECT_EQ(w.ui->positionText->text, "3rd");
}

// The ranking must be stable. On a tie nobody changes places, so the same distance leaves the
// player third when it came from third, and first when it came from first. Without this, level
// racers could swap places from frame to frame.
TEST_F(RaceRanking, EqualDistancesKeepTheOrderOfTheFrameBefore) {
    // Exactly as far from the finish as both rivals, coming from behind: still last.
    player->transform().setPosition({2, kRide, 0});
    w.frames(1);
    EXPECT_EQ(player->curPosition, 3);
    // Ahead, then back level with them: it keeps first place.
    player->transform().setPosition({0, kRide, 5});
    w.frames(1);
    EXPECT_EQ(player->curPosition, 1);
    player->transform().setPosition({-2, kRide, 0});
    // Three frames rather than one, to show that the order holds while the tie lasts.
    w.frames(3);
    EXPECT_EQ(player->curPosition, 1);
    EXPECT_EQ(w.ui->positionText->text, "1st");
}

TEST_F(RaceRanking, AnUnchangedPlaceIsNeitherRewrittenNorPulsed) {
    w.seconds(0.5); // the first place's pulse is over
    // A marker text: if the label were written again, even with the same place, the marker would
    // be gone.
    w.ui->positionText->text = "kept";
    const Vec3 scale = w.ui->positionText->transform().localScale();
    // The distance drops from 110 to 105 while the rivals stay at about 100, so the player moves
    // but its place does not change.
    player->transform().setPosition({0, kRide, -5}); // nearer, still last
    w.frames(20);
    EXPECT_EQ(w.ui->positionText->text, "kept");
    EXPECT_EQ(w.ui->positionText->transform().localScale(), scale);
}

TEST_F(RaceRanking, ThePulseGrowsWithABetterPlace) {
    // The order of the cases matters because a pulse needs a change of place. The player starts
    // third, goes to first at z = 5, then back to third at z = -5; in the other order the first
    // case would go from third to third and show no pulse.
    const struct {
        float z;
        int place;
        float size;
    } cases[] = {{5, 1, 1.5f}, {-5, 3, 1.3f}};
    for (const auto& c : cases) {
        // Lets the pulse before it die away, so the peak measured belongs to this case alone.
        w.seconds(0.5);
        player->transform().setPosition({0, kRide, c.z});
        float biggest = 0;
        for (int i = 0; i < 20; ++i) {
            w.frames(1);
            // The peak is sampled once a frame over 20 frames and can fall between two of them,
            // hence the tolerance of 0.05.
            biggest = std::max(biggest, w.ui->positionText->transform().localScale().x);
        }
        EXPECT_EQ(player->curPosition, c.place);
        EXPECT_NEAR(biggest, c.size, 0.05f) << "place " << c.place;
    }
}

TEST_F(RaceRanking, ThePlaceFreezesOnceTheLineIsCrossed) {
    player->transform().setPosition({0, kRide, 50});
    w.frames(1);
    ASSERT_EQ(player->curPosition, 1);
    // Called directly, without a contact with the line. The rivals then move to 1 unit from the
    // finish while the player is still 50 away, which would make it third if the ranking were
    // still running.
    player->FinishLine();
    for (SceneObject* r : rivals) r->transform().setPosition({0, kRide, 99});
    w.frames(5);
    EXPECT_EQ(player->curPosition, 1);
    EXPECT_EQ(w.ui->positionText->text, "1st");
    EXPECT_EQ(w.ui->progressBarFill->fillAmount, 1);
    // The end panel must show the place held at the line, not one worked out again at the end.
    player->Finish();
    EXPECT_EQ(w.ui->highScoreTxt->text, "1st");
    EXPECT_TRUE(w.ui->levelCompleteScorePanel->isVisible());
}

// A racing player with its body, over water.
class RaceContacts : public ::testing::Test {
protected:
    // Builds the world around the player and runs two frames before the race flag is set. With
    // racing false the player still has its body and falls, but the race has not started. The line
    // is 200 units off, out of reach in these short tests.
    void start(bool withDuck, Vec3 at = {0, kRide, 0}, bool racing = true) {
        w.addFinish(200);
        w.addWater();
        player = w.addPlayer(at, withDuck);
        w.frames(2);
        player->hasStarted = racing;
    }
    MiniRace w;
    Pavu_Player* player = nullptr;
};

TEST_F(RaceContacts, AZoneTaggedRespawnSparesTheDuckAnyOtherKnocksItOff) {
    // Each case gets a world of its own, so a duck lost or a contact made in one cannot affect the
    // next.
    const struct {
        const char* tag;
        bool keepsDuck;
    } cases[] = {{"Respawn", true}, {"Untagged", false}, {"Obstacle", false}};
    for (const auto& c : cases) {
        MiniRace world;
        world.addFinish(200);
        world.addWater();
        world.addZoneWall(4, c.tag);
        Pavu_Player* p = world.addPlayer({0, kRide, 0});
        // Kept because a knock-off empties curDuck, and the duck's parent is checked either way.
        SceneObject* duck = p->curDuck.get();
        world.frames(2);
        p->hasStarted = true;
        world.seconds(1);
        // Keeping the duck shows in three places that must agree: the reference, the duck's parent
        // and the animation flag, which is the opposite of the other two.
        EXPECT_EQ(p->curDuck.get() != nullptr, c.keepsDuck) << c.tag;
        EXPECT_EQ(duck->transform().parent() == &p->transform(), c.keepsDuck) << c.tag;
        EXPECT_EQ(p->anim->getBool("Falling"), !c.keepsDuck) << c.tag;
    }
}

TEST_F(RaceContacts, AnObstacleWithoutADuckDoesNothing) {
    start(false);
    LogCapture logs;
    // No frame runs between this reading and the check, so physics cannot change the speed and an
    // exact comparison is fair.
    const Vec3 v = player->rb->velocity();
    player->OnObstacle();
    EXPECT_EQ(player->rb->velocity(), v);
    EXPECT_EQ(logs.count(LogLevel::Info, "Obstacle"), 0);
    EXPECT_TRUE(w.presets().empty());
    EXPECT_FALSE(player->hitEffect->isPlaying());
}

TEST_F(RaceContacts, AKnockOffLeavesTheDuckInPlaceAndHopsTheSwimmer) {
    start(true);
    w.seconds(0.3);
    SceneObject* duck = player->curDuck.get();
    // Read just before the hit. Letting go of the duck must keep its place in the world even
    // though its parent changes.
    const Vec3 where = duck->transform().position();
    LogCapture logs;
    player->OnObstacle();
    EXPECT_EQ(duck->transform().parent(), nullptr);
    EXPECT_TRUE(Vec3::approx(duck->transform().position(), where));
    EXPECT_FALSE(player->curDuck);
    // The speed is read before any further frame, so gravity has not yet reduced the jump.
    EXPECT_NEAR(player->rb->velocity().y, player->jumpForce, 0.01f);
    EXPECT_EQ(logs.count(LogLevel::Info, "Obstacle"), 1);
    // Comparing the whole list also shows that the hit played nothing else.
    EXPECT_EQ(w.presets(), std::vector<std::string>{"light_impact"});
    EXPECT_TRUE(player->hitEffect->isPlaying());
}

TEST_F(RaceContacts, AFreeDuckIsTakenOnlyWhenDuckless) {
    for (bool carrying : {true, false}) {
        MiniRace world;
        world.addFinish(200);
        world.addWater();
        // Right ahead at the height of the swimmer's body, which runs into it.
        SceneObject* free = world.makeDuck({0, -1.0f, 1.2f}, true);
        Pavu_Player* p = world.addPlayer({0, kRide, 0}, carrying);
        LogCapture logs;
        world.frames(2);
        p->hasStarted = true;
        world.seconds(0.3);
        // The hitbox tells the state of the duck: a trigger while it can be picked up, solid once
        // it is ridden.
        auto* hitbox = free->transform().find("Hitbox")->object().getComponent<BoxShape>();
        if (carrying) {
            EXPECT_NE(p->curDuck.get(), free);
            EXPECT_TRUE(hitbox->isTrigger) << "an ignored duck stays a pick-up";
            EXPECT_EQ(free->transform().parent(), nullptr);
        } else {
            ASSERT_EQ(p->curDuck.get(), free);
            EXPECT_FALSE(hitbox->isTrigger);
            EXPECT_EQ(free->transform().parent(), &p->transform());
            // A duck taken on the way has to sit exactly where the first one sat.
            EXPECT_TRUE(Vec3::approx(free->transform().localPosition(), p->initDuckLocalPos));
            EXPECT_EQ(logs.count(LogLevel::Info, "Duck"), 1);
            EXPECT_EQ(world.countPreset("light_impact"), 1);
            EXPECT_TRUE(p->smokePuff->isPlaying());
            EXPECT_FALSE(world.ui->gameOverPanel->isVisible());
        }
    }
}

TEST_F(RaceContacts, DrowningBeforeTheLineIsAGameOver) {
    // One unit above riding height and without a duck, the swimmer drops into the water within the
    // second that follows.
    start(false, {0, kRide + 1, 0});
    const float holderY = player->mesh->transform().parent()->localPosition().y;
    w.seconds(1);
    EXPECT_TRUE(w.ui->gameOverPanel->isVisible());
    EXPECT_FALSE(w.ui->hudPanel->isVisible());
    EXPECT_EQ(w.countPreset("failure"), 1);
    EXPECT_FALSE(player->hasStarted);
    // The body is gone after drowning, so code that runs later must allow for rb being empty.
    EXPECT_FALSE(player->rb);
    EXPECT_FLOAT_EQ(player->mesh->transform().parent()->localPosition().y, holderY - 2);
    EXPECT_TRUE(player->splash->isPlaying());
    const float z = player->transform().position().z;
    w.seconds(1);
    EXPECT_NEAR(player->transform().position().z, z, 0.01f) << "a drowned swimmer stops";
}

TEST_F(RaceContacts, DrowningAfterTheLineSwimsAndFinishes) {
    // The start is left out and the line is crossed by hand, since having crossed is what turns a
    // fall into the water from a game over into a finish.
    start(false, {0, kRide + 0.3f, 0}, false);
    player->FinishLine();
    // Half a second in, the swim is still going on, so neither panel may show yet. No platform was
    // touched, so there is nowhere to swim to and the player stays close to where it fell.
    w.frames(30);
    EXPECT_FALSE(w.ui->gameOverPanel->isVisible());
    EXPECT_FALSE(w.ui->levelCompleteScorePanel->isVisible());
    EXPECT_NEAR(player->transform().position().z, 0, 0.5f) << "held near where it fell in";
    w.seconds(1);
    EXPECT_TRUE(w.ui->levelCompleteScorePanel->isVisible());
    EXPECT_FALSE(w.ui->gameOverPanel->isVisible());
    EXPECT_EQ(w.countPreset("failure"), 0);
}

TEST(RaceSwim, AfterABounceTheSwimIsToTheLastPlatform) {
    MiniRace w;
    w.addFinish(200);
    Pavu_Player* player = w.addPlayer({0, kRide, 0}, false);
    SceneObject* platform = w.scene->createObject("Platform");
    platform->transform().setPosition({2, kRide, 8});
    w.frames(2);
    player->hasStarted = true;
    // The line comes before Bounce and Drown because drowning short of it would be a game over.
    // Bounce then supplies the multiplier and the platform that the swim heads for.
    player->FinishLine();
    player->Bounce(&platform->transform(), 3);
    EXPECT_EQ(player->multipler, 3);
    player->Drown();
    int frames = 0;
    // The limit of two seconds keeps a swim that never ends from hanging the test; the check below
    // expects about 60 frames.
    while (!w.ui->levelCompleteScorePanel->isVisible() && frames < 120) {
        w.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 3) << "the swim takes about a second";
    // The platform is 2 units across and 8 ahead of the start, so ending within half a unit of it
    // shows a real swim.
    EXPECT_LT(Vec3::distance(player->transform().position(), platform->transform().position()), 0.5f);
    EXPECT_FALSE(w.ui->gameOverPanel->isVisible());
}

TEST_F(RaceContacts, ABumpIntoARivalWithoutADuckHitsEvenWhenItHasNoneToGive) {
    start(false, {1, kRide + 2.5f, 0}, false);
    // The rival is kinematic and waits right below the player, so it stays put and the fall ends
    // on top of it.
    Pavu_Bot* bot = w.addBot({1, kRide, 0.2f}, false, 10, true);
    w.seconds(0.6);
    EXPECT_EQ(w.countPreset("rigid_impact"), 1);
    EXPECT_TRUE(player->hitEffect->isPlaying());
    EXPECT_FALSE(player->curDuck);
    // Putting a rival back sets its x to 0, so an x that is still 1 shows that this did not
    // happen.
    EXPECT_NEAR(bot->transform().position().x, 1, 0.01f) << "a duckless rival is not put back";
    EXPECT_NEAR(bot->transform().position().z, 0.2f, 0.01f);
}

class RaceBouncers : public ::testing::Test {
protected:
    // A duckless player falling onto a platform of `multiplier`.
    void drop(int multiplier, bool racing, bool withDuck = false) {
        // The line lies 50 units behind the player and is not crossed here. Crossing would set the
        // multiplier to 1, so any value seen in these tests comes from the platform.
        w.addFinish(-50);
        platform = w.addPlatform(multiplier, {0, kRide, 0});
        player = w.addPlayer({0, kRide + 0.8f, -2}, withDuck);
        w.frames(1);
        // Set after the first frame and before the fall ends, so the flag already has its value
        // when the player lands.
        player->hasStarted = racing;
        w.seconds(0.5);
    }
    MiniRace w;
    Pavu_Bouncer* platform = nullptr;
    Pavu_Player* player = nullptr;
};

TEST_F(RaceBouncers, ABounceBouncesTheRacingPlayerAndShowsThePlatform) {
    drop(2, true);
    EXPECT_EQ(player->multipler, 2);
    EXPECT_EQ(player->lastPlatform.get(), &platform->transform());
    EXPECT_GT(player->rb->velocity().y, 0) << "bounced up";
    EXPECT_EQ(w.countPreset("light_impact"), 1);
    EXPECT_TRUE(platform->anim->isTriggerSet("Bounce"));
    EXPECT_TRUE(platform->confetti->isPlaying());
}

TEST_F(RaceBouncers, BeforeTheStartOnlyThePlatformReacts) {
    drop(2, false);
    // The platform's own reaction does not depend on the race, while the multiplier, the platform
    // remembered and the haptics do.
    EXPECT_EQ(player->multipler, 0);
    EXPECT_FALSE(player->lastPlatform);
    EXPECT_TRUE(w.presets().empty());
    EXPECT_TRUE(platform->anim->isTriggerSet("Bounce"));
    EXPECT_TRUE(platform->confetti->isPlaying());
}

TEST_F(RaceBouncers, APlayerWithADuckChangesNothing) {
    drop(2, true, true);
    // A rider is ignored altogether: unlike before the start, the platform does not react either.
    EXPECT_EQ(player->multipler, 0);
    EXPECT_FALSE(platform->anim->isTriggerSet("Bounce"));
    EXPECT_FALSE(platform->confetti->isPlaying());
}

TEST_F(RaceBouncers, TheLastPlatformEndsTheRaceWithItsFinalConfettiOnly) {
    drop(5, true);
    EXPECT_TRUE(w.ui->levelCompleteScorePanel->isVisible());
    EXPECT_FALSE(player->hasStarted);
    EXPECT_EQ(player->multipler, 5);
    EXPECT_EQ(w.countPreset("success"), 1);
    // The fifth platform finishes the race instead of bouncing the player, so its usual trigger
    // and confetti stay unused and the final confetti is switched on.
    EXPECT_TRUE(platform->finalConfetti->isActiveSelf());
    EXPECT_FALSE(platform->anim->isTriggerSet("Bounce"));
    EXPECT_FALSE(platform->confetti->isPlaying());
    EXPECT_TRUE(player->anim->isTriggerSet("Finish"));
}

TEST(RaceFinish, OnlyThePlayerCrossesTheLine) {
    MiniRace w;
    SceneObject* finish = w.addFinish(2);
    w.addWater();
    Pavu_Bot* bot = w.addBot({2, kRide, 0});
    Pavu_Player* player = w.addPlayer({-3, kRide, -6});
    w.frames(2);
    auto* line = finish->getComponent<Pavu_Finish>();
    // Puts the rival right on the line while the player, at z = -6, is still 8 units short of it.
    // Whatever reacts in the next three frames would be answering to the rival.
    bot->transform().setPosition({2, kRide, 2});
    w.frames(3);
    EXPECT_FALSE(line->confettiHolder->isActiveSelf());
    EXPECT_FALSE(player->hasCrossedFinishLine);
    player->hasStarted = true;
    w.seconds(1);
    EXPECT_TRUE(line->confettiHolder->isActiveSelf());
    EXPECT_TRUE(player->hasCrossedFinishLine);
    // Crossing alone is worth a multiplier of 1, before any platform is reached.
    EXPECT_EQ(player->multipler, 1);
    EXPECT_GE(w.countPreset("light_impact"), 1);
}

// Rivals racing a player that stands at z = 100 with its race started.
class RaceRivals : public ::testing::Test {
protected:
    // The player has no body, so it stays at z = 100 and distances behind it can be read straight
    // from a rival's z. Tests add their rivals afterwards.
    void SetUp() override {
        w.addFinish(300);
        w.addWater();
        player = w.addPlayer({0, kRide, 100}, true, false);
    }
    // Starts the race without the interface. Rivals must be added before this call: they get two
    // frames to set themselves up, then the flag is set and the event sent, and one more frame
    // lets them act on it.
    void go() {
        w.frames(2);
        player->hasStarted = true;
        player->onRaceStart.invoke();
        w.frames(1);
    }
    MiniRace w;
    Pavu_Player* player = nullptr;
};

TEST_F(RaceRivals, BeforeTheStartTheyIdleInPlaceWithoutAnAgent) {
    Pavu_Bot* a = w.addBot({-2, kRide, 0});
    Pavu_Bot* b = w.addBot({2, kRide, 0});
    w.seconds(1);
    for (Pavu_Bot* bot : {a, b}) {
        EXPECT_FALSE(bot->canMove);
        EXPECT_FALSE(bot->agent->enabled());
        EXPECT_TRUE(bot->anim->isInState("Pavu_IdleStand"));
        EXPECT_NE(std::find(bot->botNames.begin(), bot->botNames.end(), bot->botName->text), bot->botNames.end());
    }
    EXPECT_NEAR(a->transform().position().z, 0, 0.01f);
    // Two rivals showing the same idle at the same moment would move as one, so their animation
    // times must differ.
    EXPECT_NE(a->anim->normalisedTime(), b->anim->normalisedTime()) << "rivals idle out of step";
}

TEST_F(RaceRivals, TheyAreRepositionedOnlyWhenMoreThanFiftyBehindWithTheAgentOn) {
    // The limit is strict. A lag of exactly 50 leaves the rival alone, 50.5 puts it back, and even
    // 60 does nothing while its agent is off.
    const struct {
        float lag;
        bool agentOn;
        bool repositioned;
    } cases[] = {{50, true, false}, {50.5f, true, true}, {60, false, false}};
    for (const auto& c : cases) {
        MiniRace world;
        world.addFinish(300);
        world.addWater();
        Pavu_Player* p = world.addPlayer({0, kRide, 100}, true, false);
        // Kinematic, with an agent of speed 0: the rival stays exactly where it is put.
        Pavu_Bot* bot = world.addBot({3, kRide, 100 - c.lag}, true, 0, true);
        world.frames(2);
        p->hasStarted = true;
        p->onRaceStart.invoke();
        // This has to follow the start event, which turns the agent on and would undo it.
        if (!c.agentOn) bot->agent->setEnabled(false);
        bot->speed = 0;
        world.frames(1);
        const Vec3 at = bot->transform().position();
        if (c.repositioned) {
            // A rival put back lands at x = 0, between 50 and 30 units behind the player, so z is
            // 50 to 70 here. Starting at x = 3 makes the move plain to see.
            EXPECT_FLOAT_EQ(at.x, 0) << c.lag;
            EXPECT_NEAR(at.y, kRide, 0.05f) << c.lag;
            EXPECT_GE(at.z, 50 - 0.1f) << c.lag;
            EXPECT_LE(at.z, 70 + 0.1f) << c.lag;
        } else {
            EXPECT_NEAR(at.x, 3, 0.01f) << c.lag;
            EXPECT_NEAR(at.z, 100 - c.lag, 0.01f) << c.lag;
        }
    }
}

TEST_F(RaceRivals, AKnockedOffRivalPushesStraightAheadAtItsSpeed) {
    // Twenty units behind is well inside the limit of fifty, so the rival is not put back during
    // the test.
    Pavu_Bot* bot = w.addBot({2, kRide, 80});
    go();
    SceneObject* duck = bot->curDuck.get();
    bot->OnObstacle();
    EXPECT_FALSE(bot->agent->enabled());
    EXPECT_EQ(duck->transform().parent(), nullptr);
    auto* box = duck->getComponentInChildren<BoxShape>();
    EXPECT_TRUE(box->isTrigger);
    // The dropped duck lies right where the rival is, and ignoring the pair keeps the rival from
    // colliding with it while it pushes on.
    EXPECT_TRUE(w.physics.collisionIgnored(*box, *bot->object().getComponent<CapsuleShape>()));
    EXPECT_TRUE(bot->anim->getBool("Falling"));
    const float z = bot->transform().position().z;
    w.seconds(1);
    EXPECT_NEAR(bot->transform().position().z - z, bot->speed, 1.0f);
    // Once the player has stopped racing (drowned or finished) the push stops too.
    player->hasStarted = false;
    // Two frames let the rival notice the change before its resting place is measured.
    w.frames(2);
    const float stopped = bot->transform().position().z;
    w.seconds(1);
    EXPECT_NEAR(bot->transform().position().z, stopped, 0.05f);
}

TEST_F(RaceRivals, ADucklessRivalInTheWaterSinksAndComesBackBehindThePlayer) {
    // Without a duck and slightly above riding height, the rival falls straight in. Its x of 2 is
    // used below to tell when it has been put back.
    Pavu_Bot* bot = w.addBot({2, kRide + 0.2f, 90}, false);
    w.frames(2);
    player->hasStarted = true;
    const float holderY = bot->botMesh->transform().parent()->localPosition().y;
    // Long enough for the short fall and the splash, but under the half second after which the
    // rival returns, so the sunken state can still be seen.
    w.seconds(0.45);
    EXPECT_TRUE(bot->splash->isPlaying());
    EXPECT_FLOAT_EQ(bot->botMesh->transform().parent()->localPosition().y, holderY - 5);
    EXPECT_FALSE(bot->curDuck);
    int frames = 0;
    // Coming back sets x to exactly 0, so the loop ends on the first frame after the rival has
    // been moved.
    while (bot->transform().position().x != 0 && frames < 60) {
        w.frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 40) << "back half a second after the splash";
    const Vec3 at = bot->transform().position();
    EXPECT_NEAR(at.y, kRide, 0.2f);
    EXPECT_GE(at.z, 50 - 0.5f);
    EXPECT_LE(at.z, 70 + 0.5f);
    ASSERT_TRUE(bot->curDuck);
    EXPECT_EQ(bot->curDuck->transform().parent(), &bot->transform());
    // The mesh was lowered by 5 on sinking and must be raised again, or the rival would race on
    // below the surface.
    EXPECT_FLOAT_EQ(bot->botMesh->transform().parent()->localPosition().y, holderY);
    EXPECT_FALSE(bot->agent->enabled());
    w.seconds(0.3);
    EXPECT_NEAR(bot->transform().position().x, 0, 0.1f);
    // Three units in 0.3 seconds is a speed of 10 units a second, reached with the agent still
    // off.
    EXPECT_NEAR(bot->transform().position().z, at.z + 3, 0.6f) << "pushes on from where it was put, at its speed";
    // Together with the 0.3 seconds above this makes 1.1, just past the second the agent stays
    // off.
    w.seconds(0.8);
    EXPECT_TRUE(bot->agent->enabled()) << "navigates again a second after coming back";
}

TEST_F(RaceRivals, ARivalWithADuckCrossesADeadZoneUnharmed) {
    // The rival is 40 units behind the player, within the limit, so any jump in its place cannot
    // come from lagging. The same untagged zone would knock the player's duck off.
    Pavu_Bot* bot = w.addBot({0, kRide, 60});
    w.addZoneWall(64, "Untagged");
    go();
    // With the agent off the rival cannot steer round the zone at z = 64.
    bot->agent->setEnabled(false); // straight ahead, through the zone
    const float holderY = bot->botMesh->transform().parent()->localPosition().y;
    w.seconds(1);
    EXPECT_TRUE(bot->curDuck);
    EXPECT_FALSE(bot->splash->isPlaying());
    EXPECT_FLOAT_EQ(bot->botMesh->transform().parent()->localPosition().y, holderY);
}

TEST_F(RaceRivals, ARepositionedRivalKeepsTheDuckItRides) {
    Pavu_Bot* bot = w.addBot({2, kRide, 40});
    go();
    SceneObject* duck = bot->curDuck.get();
    // Counting every duck in the scene also catches a spare one made beside the duck that is kept.
    const int ducks = duckCount(*w.scene);
    bot->Reposition();
    w.frames(1);
    EXPECT_EQ(bot->curDuck.get(), duck);
    EXPECT_EQ(duckCount(*w.scene), ducks);
}

TEST_F(RaceRivals, AHijackGivesTheDuckToThePlayerAndPutsTheRivalBack) {
    Pavu_Bot* bot = w.addBot({2, kRide, 99});
    go();
    SceneObject* duck = bot->curDuck.get();
    // The player is made duckless by hand, which avoids the hop, the log line and the haptics of a
    // real knock-off. The duck is detached first because the reference to it is emptied next.
    player->curDuck->transform().setParent(nullptr);
    player->curDuck.reset();
    LogCapture logs;
    bot->GetHijacked(player);
    EXPECT_EQ(player->curDuck.get(), duck);
    EXPECT_EQ(duck->transform().parent(), &player->transform());
    // A hijack leaves two log lines, its own and the usual one for a duck taken.
    EXPECT_EQ(logs.count(LogLevel::Info, "Hijack"), 1);
    EXPECT_EQ(logs.count(LogLevel::Info, "Duck"), 1);
    w.frames(1);
    ASSERT_TRUE(bot->curDuck);
    // The rival does not come back bare: it rides another duck, as its first now belongs to the
    // player.
    EXPECT_NE(bot->curDuck.get(), duck);
    EXPECT_LE(bot->transform().position().z, 70.5f);
}

TEST(RaceSceneData, MissingPiecesAreReportedOnceAndNothingBreaks) {
    MiniRace w;
    LogCapture logs;
    SceneObject* o = w.scene->createObject("Bare");
    // The component is added while the object is inactive, and both objects are switched on only
    // after both exist, so the player and the rival start up in a complete scene with none of
    // their fields filled in.
    o->setActive(false);
    auto* player = o->addComponent<Pavu_Player>();
    SceneObject* b = w.scene->createObject("BareRival");
    b->setActive(false);
    b->tag = "Bot";
    auto* bot = b->addComponent<Pavu_Bot>();
    o->setActive(true);
    b->setActive(true);
    w.frames(2);
    player->hasStarted = true;
    player->onRaceStart.invoke();
    w.seconds(1);
    // From here on the methods are called directly, some with null, to reach the paths that a bare
    // scene would not trigger by itself.
    player->OnObstacle();
    player->OnDuck(nullptr, false);
    player->Bounce(nullptr, 2);
    bot->Reposition();
    // The second call meets the same missing pieces again and must not report them a second time.
    bot->Reposition();
    player->Drown();
    player->Finish();
    w.seconds(1);
    // Each of these fields is missing for the whole run and needed more than once, yet the log
    // must hold exactly one error for it.
    for (const char* field : {"Pavu_Player.finishLine", "Pavu_Player.curDuck", "Pavu_Player.mesh", "Pavu_Player.rb",
                              "Pavu_Bot.duckBasePrefab", "Pavu_Bot.botNames", "Pavu_Bot.agent"})
        EXPECT_EQ(logs.count(LogLevel::Error, field), 1) << field;
}

} // namespace sbtest
