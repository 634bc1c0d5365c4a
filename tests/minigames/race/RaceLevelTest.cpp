// The shipped race level, played headless through the interface and the finger,
// with real physics and navigation.
#include "RaceFixture.h"

#include "core/GameController.h"
#include "engine/anim/AnimController.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/WorldTextRef.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "minigames/race/Pavu_Bouncer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace sb;

namespace sbtest {

namespace {

const char* const kCanvas = "GameRoot/UI/Canvas";

std::string panel(const char* name) { return std::string(kCanvas) + "/" + name; }

// The place the player should be shown in: its rank by distance to the finish.
int expectedPlace(const Pavu_Player& p, const std::vector<Pavu_Bot*>& bots) {
    // The place is one plus the number of rivals strictly nearer the finish, so with two of the
    // four nearer it is 1 + 2 = 3. Distances are squared, which keeps their order, and an exact
    // tie counts in the player's favour.
    const Vec3 goal = p.finishLine->position();
    const float mine = (p.transform().position() - goal).sqrLength();
    int place = 1;
    for (Pavu_Bot* b : bots) place += (b->transform().position() - goal).sqrLength() < mine;
    return place;
}

} // namespace

TEST_F(RaceFixture, TappingCountsInAndStartsTheRivals) {
    boot();
    frames(1);
    // Four rivals and the player make five racers, so the last place is checked before anything
    // has been tapped.
    EXPECT_EQ(player->curPosition, 5) << "the player starts behind every rival";
    EXPECT_EQ(ui->positionText->text, "5th") << "the place is shown from the first frame";
    ASSERT_EQ(bots.size(), 4u);
    std::vector<Vec3> before;
    for (Pavu_Bot* b : bots) {
        EXPECT_FALSE(b->canMove);
        EXPECT_FALSE(b->agent->enabled());
        ASSERT_TRUE(b->botName);
        EXPECT_NE(std::find(b->botNames.begin(), b->botNames.end(), b->botName->text), b->botNames.end());
        // These starting positions serve twice: the rivals must stay within 0.05 of them while
        // waiting, and be more than 5 units past them a second after the start.
        before.push_back(b->transform().position());
    }
    seconds(1);
    for (size_t i = 0; i < bots.size(); ++i)
        EXPECT_LT(Vec3::distance(bots[i]->transform().position(), before[i]), 0.05f) << "rivals wait for the start";
    EXPECT_FALSE(player->hasStarted);

    click(panel("StartPanel"));
    EXPECT_FALSE(visible(panel("StartPanel")));
    EXPECT_TRUE(visible(panel("HUD")));
    EXPECT_EQ(ui->countdownTxt->text, "3");
    SceneObject& countdown = ui->countdownTxt->object();
    // Each entry is the frame and the text that appeared on it. Seeding it with "3" at frame 0
    // means a text is added only when it changes, so a full countdown leaves exactly three
    // entries.
    std::vector<std::pair<int, std::string>> shown{{0, "3"}};
    float biggest = 0;
    int frame = 0;
    // The limit of 200 frames ends the loop if the countdown never hides. The check at the top
    // runs before each step, so the start may come on the very frame that hides the text, but no
    // earlier.
    while (countdown.isVisible() && frame < 200) {
        EXPECT_FALSE(player->hasStarted);
        frames(1);
        ++frame;
        if (ui->countdownTxt->text != shown.back().second) shown.push_back({frame, ui->countdownTxt->text});
        biggest = std::max(biggest, countdown.transform().localScale().x);
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].second, "2");
    EXPECT_EQ(shown[2].second, "1");
    // At 60 frames a second each count lasts 30 frames: "2" appears near frame 30, "1" near 60,
    // and the text hides near 90, which is 1.5 seconds.
    EXPECT_NEAR(shown[1].first, 30, 2);
    EXPECT_NEAR(shown[2].first, 60, 2);
    EXPECT_NEAR(frame, 90, 2) << "the countdown lasts a second and a half";
    EXPECT_GT(biggest, 1.4f) << "each count pulses";
    EXPECT_TRUE(player->hasStarted);
    for (Pavu_Bot* b : bots) {
        EXPECT_TRUE(b->canMove);
        EXPECT_TRUE(b->agent->enabled());
    }
    seconds(1);
    for (size_t i = 0; i < bots.size(); ++i)
        EXPECT_GT(bots[i]->transform().position().z, before[i].z + 5) << "rival " << i << " races";
    EXPECT_GT(player->transform().position().z, 9);
}

TEST_F(RaceFixture, PlaceAndProgressFollowTheRaceEveryFrame) {
    boot();
    startRace();
    // Starting below the range of the bar lets a first fill of 0 pass the check that the bar does
    // not go back.
    float lastFill = -1;
    std::vector<int> places;
    for (int i = 0; i < 100; ++i) {
        frames(1);
        // The place is worked out again from the positions on each frame, so the game's own
        // ranking is compared with a separate calculation rather than with itself.
        const int place = expectedPlace(*player, bots);
        ASSERT_EQ(player->curPosition, place) << "frame " << i;
        EXPECT_EQ(ui->positionText->text, std::to_string(place) + Pavu_Player::positionSuffix(place));
        const float fill = ui->progressBarFill->fillAmount;
        // Progress is the player's z divided by the line's z, held within 0 and 1. The sum works
        // because the course starts at z = 0; a quarter of the way along gives 0.25.
        EXPECT_NEAR(fill, clamp01(player->transform().position().z / player->finishLine->position().z), 1e-5f);
        EXPECT_GE(fill, lastFill);
        lastFill = fill;
        // Only changes are stored, so two entries are enough to show that the place moved at least
        // once.
        if (places.empty() || places.back() != place) places.push_back(place);
    }
    EXPECT_GT(lastFill, 0.05f);
    EXPECT_GE(places.size(), 2u) << "the player overtakes on the first straight";
}

TEST_F(RaceFixture, AnObstacleKnocksTheDuckOffAndAFreeDuckIsTakenBack) {
    boot();
    startRace();
    // The rivals go 25 units back to keep them out of the way. A swimmer without a duck that bumps
    // into one would take its duck, and the free duck further on would not be needed.
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    fingerDown();
    // The pointer is kept now because the knock-off empties curDuck, and the checks below still
    // need the duck left behind.
    SceneObject* duck = player->curDuck.get();
    LogCapture logs;
    int f = 0;
    for (; player->curDuck && f < 300; ++f) frames(1);
    ASSERT_FALSE(player->curDuck) << "straight ahead runs into the first log";
    EXPECT_EQ(logs.count(LogLevel::Info, "Obstacle"), 1) << "a knock-off is logged";
    EXPECT_EQ(duck->transform().parent(), nullptr) << "the duck stays behind";
    EXPECT_NEAR(duck->transform().position().z, 22.5f, 1.5f);
    EXPECT_GT(player->object().getComponent<RigidBody3D>()->velocity().y, 5) << "the swimmer hops";
    EXPECT_EQ(countPreset("light_impact"), 1);
    EXPECT_TRUE(player->anim->getBool("Falling"));

    // Steer onto the free duck waiting behind the next row.
    SceneObject* free = nullptr;
    // The tag is shared by ridden and free ducks, so it is narrowed by isFreeDuck and then by
    // place: within half a unit of the one spot wanted. If the level's duck is moved, this
    // position has to follow.
    for (SceneObject* d : scene().findAllWithTag("Target"))
        if (isFreeDuck(*d) && Vec3::distance(d->transform().position(), {2.5f, -1.7f, 43}) < 0.5f) free = d;
    ASSERT_TRUE(free);
    // f carries on from the loop above, so the knock-off and the pick-up together must fit in 600
    // frames, or ten seconds. The aim is renewed every frame because the swimmer keeps moving.
    for (; !player->curDuck && f < 600; ++f) {
        steerTo(2.5f);
        frames(1);
    }
    ASSERT_EQ(player->curDuck.get(), free);
    EXPECT_EQ(free->transform().parent(), &player->transform());
    // A duck waiting on the course has a trigger for a hitbox; once taken it becomes solid.
    EXPECT_FALSE(free->transform().find("Hitbox")->object().getComponent<BoxShape>()->isTrigger);
    EXPECT_EQ(logs.count(LogLevel::Info, "Duck"), 1) << "and so is a duck taken";
    // One preset comes from the knock-off and the second from the pick-up.
    EXPECT_EQ(countPreset("light_impact"), 2);
    EXPECT_FALSE(player->anim->getBool("Falling"));
    const float z = player->transform().position().z;
    for (int i = 0; i < 30; ++i) {
        steerTo(0.3f); // clear of the buoys ahead
        frames(1);
    }
    EXPECT_TRUE(player->hasStarted);
    EXPECT_EQ(player->curDuck.get(), free);
    // More than 6 units in 30 frames means an average above 12 units a second.
    EXPECT_GT(player->transform().position().z, z + 6) << "a taken duck boosts the swimmer";
    EXPECT_FALSE(visible(panel("GameOverPanel")));
}

TEST_F(RaceFixture, ADucklessBumpIntoARivalTakesItsDuck) {
    boot();
    startRace();
    Pavu_Bot* rival = bots[1];
    // With the other three sent back, bots[1] is the one rival near enough to be bumped, so the
    // duck taken can be told for certain.
    for (Pavu_Bot* b : bots)
        if (b != rival) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    int f = 0;
    for (; player->curDuck && f < 300; ++f) frames(1);
    ASSERT_FALSE(player->curDuck);
    auto* body = player->object().getComponent<RigidBody3D>();
    // The rival must be placed late in the hop: the swimmer has to be coming down and already
    // below 1.2, or the rival could swim on before the two meet.
    for (; !(body->velocity().y < 0 && player->transform().position().y < 1.2f) && f < 600; ++f) frames(1);
    // Right under the falling swimmer.
    const Vec3 p = player->transform().position();
    place(rival->object(), {p.x, -1.4f, p.z + 1});
    // Read before the contact, because the rival is given another duck when it is put back and
    // curDuck would then name the new one.
    SceneObject* stolen = rival->curDuck.get();
    LogCapture logs;
    for (int i = 0; !player->curDuck && i < 60; ++i) frames(1);
    ASSERT_EQ(player->curDuck.get(), stolen);
    EXPECT_EQ(stolen->transform().parent(), &player->transform());
    EXPECT_EQ(logs.count(LogLevel::Info, "Hijack"), 1) << "the hijack is logged";
    EXPECT_EQ(countPreset("rigid_impact"), 1);
    const Vec3 at = rival->transform().position();
    const float pz = player->transform().position().z;
    EXPECT_LE(std::abs(at.x), 4.8f) << "back on the course";
    EXPECT_NEAR(at.y, -1.4f, 0.15f);
    // The rival returns 30 to 50 units behind the player, with one unit of slack on each side. For
    // a player at z = 60 the range accepted is 9 to 31.
    EXPECT_GE(at.z, pz - 51);
    EXPECT_LE(at.z, pz - 29);
    ASSERT_TRUE(rival->curDuck);
    EXPECT_NE(rival->curDuck.get(), stolen);
    EXPECT_EQ(rival->curDuck->transform().parent(), &rival->transform());
    EXPECT_FALSE(rival->agent->enabled());
    // Frames are counted from 1 and the first one with the agent on is kept. If it stays off for
    // all 80, the value remains -1 and fails the check for about 60.
    int enabledAt = -1;
    for (int i = 1; i <= 80 && enabledAt < 0; ++i) {
        frames(1);
        if (rival->agent->enabled()) enabledAt = i;
    }
    EXPECT_NEAR(enabledAt, 60, 3) << "the rival navigates again a second later";
    EXPECT_FALSE(visible(panel("GameOverPanel")));
}

TEST_F(RaceFixture, DrowningBeforeTheLineIsGameOverAndRetryReloadsTheRace) {
    boot();
    startRace();
    for (Pavu_Bot* b : bots) place(b->object(), b->transform().position() - Vec3{0, 0, 25});
    // Drowning lowers this holder by 2, so its height has to be read while the swimmer is still
    // afloat.
    const float holderY = player->mesh->transform().parent()->localPosition().y;
    for (int f = 0; !visible(panel("GameOverPanel")) && f < 600; ++f) frames(1);
    ASSERT_TRUE(visible(panel("GameOverPanel"))) << "a swimmer that never steers drowns";
    EXPECT_FALSE(visible(panel("HUD")));
    EXPECT_EQ(countPreset("failure"), 1);
    EXPECT_FALSE(player->hasStarted);
    // The body is removed on drowning, and the position is then compared across a whole second to
    // show that nothing else carries the swimmer on.
    EXPECT_FALSE(player->object().getComponent<RigidBody3D>());
    EXPECT_FLOAT_EQ(player->mesh->transform().parent()->localPosition().y, holderY - 2);
    EXPECT_LT(player->transform().position().z, 60) << "lost early on the course";
    const float z = player->transform().position().z;
    seconds(1);
    EXPECT_NEAR(player->transform().position().z, z, 0.01f);

    // Clearing the trace leaves just the events caused by the retry, which is what makes the
    // counts of one below meaningful.
    trace.clear();
    click(panel("GameOverPanel/RetryButton"));
    frames(1);
    std::vector<nlohmann::json> reloads;
    // Loads in any other mode are passed over; the retry has to show up as a single synchronous
    // one.
    for (const auto& l : traceOf("scene_load_started"))
        if (l.value("mode", "") == "sync") reloads.push_back(l);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0]["index"], raceIndex());
    auto activated = traceOf("scene_activated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]["index"], raceIndex());
    // The reload replaced the scene, so player, ui and bots must be looked up again before they
    // are used.
    refresh();
    EXPECT_NEAR(player->transform().position().z, 0, 0.5f);
    EXPECT_TRUE(player->curDuck);
    EXPECT_FALSE(player->hasStarted);
    EXPECT_TRUE(visible(panel("StartPanel")));
    EXPECT_EQ(ui->positionText->text, "5th");
}

TEST_F(RaceFixture, ASkilledPlayerWinsWithinTheTimeAndNextMovesOn) {
    boot();
    frames(1);
    click(panel("StartPanel"));
    fingerDown();
    // Records each change of the multiplier, starting from 0. The full list expected at the end
    // proves that the platforms were hit in order with none skipped.
    std::vector<int> multipliers{0};
    std::string frozen;
    int f = 0;
    // Either panel ends the loop, so a lost race stops at once instead of running to the limit of
    // 3600 frames, one minute.
    for (; !visible(panel("LevelCompleteScorePanel")) && !visible(panel("GameOverPanel")) && f < 60 * 60; ++f) {
        drive();
        if (player->multipler != multipliers.back()) multipliers.push_back(player->multipler);
        // An empty string marks that the line has not been handled yet, so this block runs on the
        // first frame past it and not again.
        if (player->hasCrossedFinishLine && frozen.empty()) {
            frozen = ui->positionText->text;
            EXPECT_EQ(ui->progressBarFill->fillAmount, 1);
            EXPECT_TRUE(find("FinishConfetti")->isActiveSelf());
            // Every rival passes the player after the line: the place shown stays.
            const Vec3 p = player->transform().position();
            // The rivals alternate between x = -4.4 and 4.4 and stand 2, 3, 4 and 5 units beyond
            // the player.
            for (size_t i = 0; i < bots.size(); ++i)
                place(bots[i]->object(), {i % 2 ? 4.4f : -4.4f, -1.4f, p.z + 2 + float(i)});
        }
        if (!frozen.empty()) {
            ASSERT_EQ(ui->positionText->text, frozen);
        }
    }
    const double took = f / 60.0;
    ASSERT_TRUE(visible(panel("LevelCompleteScorePanel"))) << "lost after " << took << " s";
    EXPECT_FALSE(visible(panel("GameOverPanel")));
    EXPECT_GE(took, 20);
    EXPECT_LE(took, 40);
    EXPECT_EQ(multipliers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(countPreset("success"), 1);
    EXPECT_EQ(countPreset("failure"), 0);
    EXPECT_EQ(ui->highScoreTxt->text, frozen);
    EXPECT_TRUE(find("BonusPlatforms/Bonus5/FinalConfetti")->isActiveSelf());
    fingerUp();
    // The trace is read after this second so that sounds played during the cheer are in it too.
    seconds(1); // the swimmer's cheer
    std::vector<std::string> clips;
    for (const auto& s : traceOf("sound"))
        if (s.value("call", "") == "play") clips.push_back(s.value("clip", ""));
    // Clips are matched by a part of their name, so the trace may hold a longer one.
    for (const char* clip : {"ripple", "confetti", "star.wav", "star_burst", "level_complete"})
        EXPECT_TRUE(std::any_of(clips.begin(), clips.end(), [&](const std::string& c) {
            return c.find(clip) != std::string::npos;
        })) << clip;

    auto* gc = scene().findObjectOfType<GameController>();
    ASSERT_TRUE(gc);
    EXPECT_GE(gc->nextLevel.progress(), 0.9f) << "the next level has been loading meanwhile";
    // Read before the click, since the controller belongs to the scene that Next replaces.
    const int next = gc->nextLevel.buildIndex();
    trace.clear();
    click(panel("LevelCompleteScorePanel/NextButton"));
    frames(1); // activation waits for the frame boundary, not for any loading
    EXPECT_EQ(engine->activeScene()->buildIndex(), next);
    auto activated = traceOf("scene_activated");
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0]["index"], next);
    bool saved = false;
    // The defaults let entries without these keys count as no match, and one write of currentLevel
    // with the value 2 is enough.
    for (const auto& p : traceOf("prefs")) saved |= p.value("key", "") == "currentLevel" && p.value("value", 0) == 2;
    EXPECT_TRUE(saved) << "the level counts as passed";
}

} // namespace sbtest
