/*
 * Drives the interface of the shipped game root through real clicks and direct calls on its
 * controller, then reads the outcome from the scene, the stored preferences, the log or the trace.
 * A test boots a fresh world and lets time pass in frames of a sixtieth of a second, so checks on
 * timing sit a few frames either side of the moment they test. The ui, gm, gc and engine pointers
 * belong to the latest boot and must be read again after another boot or a level restart.
 */
#include "GameRootFixture.h"

#include "core/TimeManagerScript.h"
#include "engine/anim/AnimController.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <functional>
#include <optional>

using namespace sb;
using sbtest::GameRootFixture;

namespace {
const std::string kCanvas = "GameRoot/UI/Canvas/";
const std::string kStart = kCanvas + "StartPanel";
const std::string kHud = kCanvas + "HUD";
const std::string kSettings = kCanvas + "SettingsPanel";
const std::string kSound = kSettings + "/Box/SoundButton";
const std::string kVibration = kSettings + "/Box/VibrationButton";
} // namespace

TEST_F(GameRootFixture, TappingTheStartScreenShowsTheHudThenRaisesTheEvent) {
    boot();
    EXPECT_TRUE(visible(kStart));
    EXPECT_FALSE(visible(kHud));
    bool hudWhenRaised = false;
    // The listener notes the HUD's state at the moment of the event, because checking after the
    // click could not tell which came first.
    ui->onStartScreenDisabled.addListener([&] { hudWhenRaised = visible(kHud); });
    click(kStart);
    EXPECT_FALSE(visible(kStart));
    EXPECT_TRUE(visible(kHud));
    EXPECT_TRUE(hudWhenRaised);
    EXPECT_EQ(find(kHud + "/LevelBadge/LevelText")->getComponent<UiText>()->text, "LEVEL 1");
}

TEST_F(GameRootFixture, ABonusLevelShowsTheBonusHud) {
    boot();
    gm->isBonus = true;
    ui->DeactivateStartPanel();
    EXPECT_TRUE(visible(kCanvas + "HUDBonus"));
    EXPECT_FALSE(visible(kHud));
    // Showing the start screen again while it is visible leaves a visible HUD alone.
    find(kHud)->setActive(true);
    // Both are switched on by hand to reach a state in which the call has nothing left to show; it
    // must then not hide the HUD.
    find(kStart)->setActive(true);
    ui->ActivateStartScreen();
    EXPECT_TRUE(visible(kHud));
}

TEST_F(GameRootFixture, SettingsRoundTripTogglesAndStoresBothSwitches) {
    boot();
    click(kStart + "/SettingsButton");
    EXPECT_TRUE(visible(kSettings));
    EXPECT_FALSE(visible(kStart));
    click(kSound);
    EXPECT_FALSE(gm->canSFX);
    EXPECT_TRUE(visible(kSound + "/Off"));
    // The fallback of -1 tells a switch stored as off, which reads 0, from one that was never
    // stored.
    EXPECT_EQ(engine->prefs().getInt("canSFX", -1), 0);
    click(kSound);
    EXPECT_TRUE(gm->canSFX);
    EXPECT_FALSE(visible(kSound + "/Off"));
    EXPECT_EQ(engine->prefs().getInt("canSFX", -1), 1);
    click(kVibration);
    EXPECT_FALSE(gm->canVibrate);
    EXPECT_EQ(engine->prefs().getInt("canVibrate", -1), 0);
    click(kSettings + "/Box/CloseButton");
    EXPECT_FALSE(visible(kSettings));
    EXPECT_TRUE(visible(kStart));
}

TEST_F(GameRootFixture, StoredSwitchesShowTheirMarkersAfterARestart) {
    boot();
    ui->OnVibrateButton();
    // The switch was turned off before the restart and lives on in the preferences; the new scene
    // has to read it back from there.
    engine->input().queueKey("F1", true); // restart the level
    frames(3);
    // The restart replaced the scene, so the pointers boot filled in no longer lead to live
    // objects.
    ui = engine->activeScene()->findObjectOfType<UIController>();
    gm = engine->activeScene()->findObjectOfType<GameManager>();
    EXPECT_FALSE(gm->canVibrate);
    EXPECT_TRUE(gm->canSFX);
    // isActiveSelf reads the marker's own switch, so the check does not depend on whether the
    // settings panel around it is open.
    EXPECT_TRUE(find(kVibration + "/Off")->isActiveSelf());
    EXPECT_FALSE(find(kSound + "/Off")->isActiveSelf());
}

TEST_F(GameRootFixture, GameOverAndTheScorePanelHideOnlyTheHud) {
    boot();
    ui->DeactivateStartPanel();
    ui->ActivateGameOverPanel();
    EXPECT_TRUE(visible(kCanvas + "GameOverPanel"));
    EXPECT_FALSE(visible(kHud));
    find(kHud)->setActive(true);
    ui->ActivateLevelComplete(false, 2);
    EXPECT_TRUE(visible(kCanvas + "LevelCompleteScorePanel"));
    EXPECT_FALSE(visible(kCanvas + "LevelCompleteStarsPanel"));
    EXPECT_FALSE(ui->confettiBurst->isPlaying());
}

TEST_F(GameRootFixture, StarsAppearAtHalfASecondThenEveryFifthOfASecond) {
    boot();
    ui->ActivateLevelComplete(true, 2);
    EXPECT_TRUE(ui->confettiBurst->isPlaying());
    auto filled = [&](int i) {
        return find(kCanvas + "LevelCompleteStarsPanel/Stars/Star" + std::to_string(i) + "/Filled")->isActiveSelf();
    };
    // 0.45 s is 27 frames, just short of the first star at 0.5 s. The next steps end at frame 33
    // (0.55 s) and frame 45 (0.75 s), the latter just past the second star at 0.7 s.
    seconds(0.45);
    EXPECT_FALSE(filled(1));
    seconds(0.1); // 0.55
    EXPECT_TRUE(filled(1));
    EXPECT_FALSE(filled(2));
    seconds(0.2); // 0.75
    EXPECT_TRUE(filled(2));
    // A third star would have come at 0.9 s. At 1.75 s it is still empty, because two were asked
    // for.
    seconds(1);
    EXPECT_FALSE(filled(3));
}

TEST_F(GameRootFixture, TheStarRevealStretchesUnderSlowMotion) {
    boot();
    auto* tm = engine->activeScene()->findObjectOfType<TimeManagerScript>();
    tm->slowdownFactor = 0.5f;
    // The slowdown has to be in force before the reveal starts, so that the whole wait is measured
    // in slowed time.
    tm->ActivateSlowMo(); // held at half speed
    ui->ActivateLevelComplete();
    seconds(0.9); // 0.45 s of game time
    EXPECT_FALSE(find(kCanvas + "LevelCompleteStarsPanel/Stars/Star1/Filled")->isActiveSelf());
    // 66 frames in all are 1.1 s of real time but 0.55 s of game time, just past the first star. A
    // reveal on real time would have filled it before the earlier check.
    seconds(0.2);
    EXPECT_TRUE(find(kCanvas + "LevelCompleteStarsPanel/Stars/Star1/Filled")->isActiveSelf());
}

TEST_F(GameRootFixture, TheGuideButtonShowsOnceAndClosesAfterTenAndAHalfSeconds) {
    boot();
    ui->ActivateGuideButton();
    EXPECT_TRUE(visible(kCanvas + "GuideButton"));
    // 10.2 s falls inside the closing animation: the button is still there but already in its
    // close state. Another 0.4 s makes 10.6 s, past the end at 10.5 s.
    seconds(10.2);
    EXPECT_TRUE(find(kCanvas + "GuideButton")->getComponent<AnimController>()->isInState("Yarb_Guide_Close"));
    seconds(0.4);
    EXPECT_FALSE(visible(kCanvas + "GuideButton"));
    // The second request comes after the button has had its one showing, so it must change
    // nothing.
    ui->ActivateGuideButton();
    EXPECT_FALSE(visible(kCanvas + "GuideButton"));
}

TEST_F(GameRootFixture, TheGuideSequenceLeavesADestroyedButtonAlone) {
    boot();
    ui->ActivateGuideButton();
    // The button goes while its sequence is still waiting. The 11 s that follow carry the sequence
    // past the point where it would close the button, so a missing check there would show up as a
    // logged error.
    engine->activeScene()->destroy(find(kCanvas + "GuideButton"));
    LogCapture log;
    seconds(11);
    // The controller's reference reads as empty once its object is destroyed, which is what the
    // sequence can test before touching the button.
    EXPECT_FALSE(ui->guideBtn);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(GameRootFixture, MoneyCountsUpInTheBigFontThenLandsOnTheBalance) {
    boot();
    gc->currentMoney = 250;
    UiText* money = ui->totalMoneyTxt.get();
    // The second argument is a delay: at 0.4 s the balance is untouched, at 0.9 s the count is
    // between 250 and 350, and at 1.6 s it has landed on 350.
    ui->startSequence(ui->UpdateTotalMoney(100, 0.5f));
    seconds(0.4);
    EXPECT_EQ(gc->currentMoney, 250);
    seconds(0.5); // counting
    EXPECT_EQ(money->fontSize, 70);
    // The exact figure depends on the frame, so the check is that it lies strictly between the two
    // ends. stoi also requires the text to start with a number.
    int shown = std::stoi(money->text);
    EXPECT_GT(shown, 250);
    EXPECT_LT(shown, 350);
    seconds(0.7);
    EXPECT_EQ(money->fontSize, 60);
    EXPECT_EQ(money->text, "350");
    EXPECT_EQ(gc->currentMoney, 350);
    // Counting down works the same way.
    ui->startSequence(ui->UpdateTotalMoney(-50, 0));
    // With no delay the whole count fits into 1.2 s, from 350 down to 300.
    seconds(1.2);
    EXPECT_EQ(money->text, "300");
    EXPECT_EQ(gc->currentMoney, 300);
}

TEST_F(GameRootFixture, CashIconsRespectTheHolderLimitsAndFly) {
    boot();
    SceneTransform* holder = ui->expressionStaticHolder.get();
    ui->startSequence(ui->SpawnPositiveCash(5, {100, 100, 0}, {900, 1700, 0}, 2));
    // The icon is there before any frame has run, so the sequence does its first step inside
    // startSequence.
    ASSERT_EQ(holder->childCount(), 1);
    UiRect* icon = holder->child(0)->object().getComponent<UiRect>();
    EXPECT_EQ(holder->child(0)->object().getComponentInChildren<UiText>()->text, "$5");
    seconds(0.25);
    // After 15 frames the icon is halfway along: 100 + (900 - 100) / 2 = 500. The margin of 40
    // allows for a frame more or less.
    EXPECT_NEAR(icon->position().x, 500, 40);
    EXPECT_NEAR(holder->child(0)->localScale().x, 0.75f, 0.1f);
    seconds(0.3);
    // At 0.55 s the flight is over and the icon has removed itself from the holder.
    EXPECT_EQ(holder->childCount(), 0);
    // Ten present: a positive one does nothing; three present: a negative one does nothing.
    for (int i = 0; i < 10; ++i) engine->activeScene()->createObject("x", holder);
    ui->startSequence(ui->SpawnPositiveCash(1, {}, {}, 1));
    EXPECT_EQ(holder->childCount(), 10);
    // Destroyed objects stay in the holder until a frame has run. That keeps the rising index
    // valid here, and it is why the count is read after the next frame.
    for (int i = 0; i < 7; ++i) engine->activeScene()->destroy(&holder->child(i)->object());
    frames(1);
    ASSERT_EQ(holder->childCount(), 3);
    // Negative cash has the lower limit: three children already block it, while positive cash is
    // blocked at ten.
    ui->startSequence(ui->SpawnNegativeCash(1, {}, {}));
    EXPECT_EQ(holder->childCount(), 3);
}

TEST_F(GameRootFixture, ThePerfectStreakClimbsThenHoldsAndAnOrdinaryPraiseResetsIt) {
    boot();
    SceneTransform* holder = ui->expressionStaticHolder.get();
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        ui->SpawnStaticExpressionPositive(true);
        // The newest text is the holder's last child. Perfect praise is not held back by texts
        // already there, so five calls in one frame give five words.
        seen.push_back(holder->child(holder->childCount() - 1)->object().getComponent<UiText>()->text);
    }
    const auto& words = ui->expressionPerfectTexts;
    // The streak picks words 0, 1 and 2 and then stays on 2, so a long streak does not run past
    // the end of the list.
    EXPECT_EQ(seen, (std::vector<std::string>{words[0], words[1], words[2], words[2], words[2]}));
    ui->SpawnStaticExpressionPositive(false);
    EXPECT_EQ(ui->perfectCounter, 0);
}

TEST_F(GameRootFixture, EmptyWordListsOrMissingTemplatesDoNothingButSaySo) {
    boot();
    SceneTransform* holder = ui->expressionStaticHolder.get();
    struct Case {
        const char* what;
        std::function<void()> spoil, call;
    } cases[] = {
        {"positive words", [&] { ui->expressionTextsPositive.clear(); }, [&] { ui->SpawnExpressionPositive(); }},
        {"colours", [&] { ui->expressionColors.clear(); }, [&] { ui->SpawnExpressionPositive(); }},
        {"negative words", [&] { ui->expressionTextsNegative.clear(); }, [&] { ui->SpawnExpressionNegative(); }},
        {"perfect colours", [&] { ui->expressionPerfectColors.clear(); },
         [&] { ui->SpawnStaticExpressionPositive(true); }},
        {"template", [&] { ui->expressionTxtPositive.reset(); }, [&] { ui->SpawnExpressionNegative(); }},
    };
    // The lambdas reach ui through the fixture, so they act on the world of the latest boot. A
    // fresh boot per case keeps one spoiled list from affecting the next.
    for (auto& c : cases) {
        boot();
        holder = ui->expressionStaticHolder.get();
        c.spoil();
        // Capturing starts after the boot and the spoiling, so the one error counted comes from
        // the call itself.
        LogCapture log;
        c.call();
        EXPECT_EQ(holder->childCount(), 0) << c.what;
        EXPECT_EQ(log.count(LogLevel::Error), 1) << c.what;
    }
}

TEST_F(GameRootFixture, OnlyOnePulseRunsAtATime) {
    boot();
    SceneTransform* level = &find(kHud + "/LevelBadge/LevelText")->transform();
    SceneTransform* money = &find(kCanvas + "TotalMoneyPanel/MoneyText")->transform();
    ui->BobText(level, 2);
    // This request comes while the first pulse is running and is dropped, not queued: the money
    // text is still at scale 1 five frames later.
    ui->BobText(money, 2);
    frames(5);
    EXPECT_GT(level->localScale().x, 1.0f);
    EXPECT_EQ(money->localScale().x, 1.0f);
    // Twenty frames in all, a third of a second, are enough for the first pulse to end, after
    // which a new one is accepted.
    frames(15);
    EXPECT_NEAR(level->localScale().x, 1.0f, 0.05f); // the curve ends at 0
    ui->BobText(money, 2);
    frames(5);
    EXPECT_GT(money->localScale().x, 1.0f);
}

// The game root's confetti stays in front of whatever camera the level has, aimed
// up the screen: under a camera looking down on a board it bursts across the view,
// not into the lens.
TEST_F(GameRootFixture, TheConfettiStaysInFrontOfTheCameraAimedUpTheScreen) {
    for (const char* rotation : {"[0, 0, 0]", "[90, 0, 0]", "[35, 20, 0]"}) {
        boot(std::string(R"({"id": 900, "name": "Cam", "position": [1, 10, -4], "rotation": )") + rotation +
             R"(, "components": [{"type": "ViewCamera", "fields": {"isMain": true}}]})");
        // The confetti takes its place from the camera while frames run, so its position is not
        // read straight after boot.
        frames(2);
        const SceneTransform& cam = find("Cam")->transform();
        const SceneTransform& confetti = find("GameRoot/Confetti")->transform();
        // The expected place is 7 units ahead of the camera and 3 below its line of sight, both
        // along the camera's own axes, so it turns with the camera.
        EXPECT_LT((confetti.position() - (cam.position() + cam.forward() * 7 - cam.up() * 3)).length(), 1e-3f)
            << rotation;
        // A dot product of 0.999 between unit vectors allows an angle of about 2.6 degrees.
        EXPECT_GT(Vec3::dot(confetti.forward(), cam.up()), 0.999f) << rotation << ": the burst goes up the screen";
        // boot builds the new world before it lets go of the old one; dropping it here keeps the
        // two from existing together.
        world.reset();
    }
}

// The game root's praise texts go by themselves after a beat, so one left over
// from play never stands over a result panel and the next praise can come.
TEST_F(GameRootFixture, PraiseTextsGoAfterABeatAndMakeWayForTheNext) {
    struct Case {
        const char* what;
        std::function<void(UIController&)> praise;
    };
    // The cases are made before the first boot, so they take the controller as an argument instead
    // of holding a pointer from an earlier world.
    const Case cases[] = {{"praise", [](UIController& u) { u.SpawnExpressionPositive(); }},
                          {"perfect praise", [](UIController& u) { u.SpawnStaticExpressionPositive(true); }},
                          {"static praise", [](UIController& u) { u.SpawnStaticExpressionPositive(false); }},
                          {"negative word", [](UIController& u) { u.SpawnExpressionNegative(); }}};
    for (const Case& c : cases) {
        boot();
        SceneTransform* holder = ui->expressionStaticHolder.get();
        c.praise(*ui);
        ASSERT_EQ(holder->childCount(), 1) << c.what;
        seconds(0.6);
        EXPECT_EQ(holder->childCount(), 1) << c.what << ": read first";
        ui->SpawnExpressionPositive();
        EXPECT_EQ(holder->childCount(), 1) << c.what << ": no praise while another is there";
        // That makes 2.1 s in all. The text was still there at 0.6 s, so its life ends somewhere
        // between the two.
        seconds(1.5);
        EXPECT_EQ(holder->childCount(), 0) << c.what << ": gone";
        ui->SpawnExpressionPositive();
        EXPECT_EQ(holder->childCount(), 1) << c.what << ": the next one comes";
    }
}

// Every button of the game root answers the touch in the frame the finger comes
// down: the click sound and the selection tick, each only while its switch is on,
// and the haptic counts as the frame's one preset.
TEST_F(GameRootFixture, EveryButtonAnswersThePressInItsFrameUnderTheSwitches) {
    boot();
    struct Button {
        std::string path;
        std::function<void()> show; // brings the button up
    };
    // Shows one of the six panels and hides the other five, so no other panel can cover the
    // button. The returned function keeps its own copy of the name because it runs after this call
    // has ended.
    auto only = [&](const std::string& panel) {
        return [this, panel] {
            for (const char* p : {"StartPanel", "HUD", "SettingsPanel", "GameOverPanel", "LevelCompleteScorePanel",
                                  "LevelCompleteStarsPanel"})
                find(kCanvas + p)->setActive(kCanvas + p == panel);
        };
    };
    const Button buttons[] = {
        {kStart, only(kStart)},
        {kStart + "/SettingsButton", only(kStart)},
        {kHud + "/SettingsButton", only(kHud)},
        {kSound, only(kSettings)},
        {kVibration, only(kSettings)},
        {kSettings + "/Box/CloseButton", only(kSettings)},
        {kCanvas + "GameOverPanel/RetryButton", only(kCanvas + "GameOverPanel")},
        {kCanvas + "LevelCompleteScorePanel/NextButton", only(kCanvas + "LevelCompleteScorePanel")},
        {kCanvas + "LevelCompleteStarsPanel/NextButton", only(kCanvas + "LevelCompleteStarsPanel")},
    };
    struct Switches {
        bool sound, vibration;
    };
    // Both on, then each one off alone: a button that tied the sound and the haptic to the same
    // switch would fail one of the last two rounds.
    for (Switches sw : {Switches{true, true}, Switches{false, true}, Switches{true, false}}) {
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.path + (sw.sound ? " sound" : " muted") + (sw.vibration ? " vibrating" : " still"));
            b.show();
            // Set afresh for every button and directly on the manager, so a round does not depend
            // on what an earlier press did.
            gm->canSFX = sw.sound;
            gm->canVibrate = sw.vibration;
            // Lets the panel just switched on take effect before the button's point is looked up.
            frames(1);
            const std::optional<Vec2> p = world->clickPoint(b.path);
            ASSERT_TRUE(p);
            // Drops the lines of earlier frames, so what is counted below belongs to the press
            // frame.
            trace.clear();
            world->pointerDown(*p);
            frames(1); // the press, and nothing more
            int clicks = 0, presets = 0;
            for (const auto& l : trace) {
                // The event and the call are compared first, so the clip is looked up just for
                // lines about a sound being played. A line marked as merged joined another request
                // and is not counted; one without the mark is.
                if (l["event"] == "sound" && l["call"] == "play" && l["clip"] == "audio/button_click.wav")
                    clicks += !l.value("merged", false);
                if (l["event"] == "haptic" && l["call"] == "preset" && !l.value("merged", false)) {
                    ++presets;
                    EXPECT_EQ(l["preset"], "selection");
                }
            }
            EXPECT_EQ(clicks, sw.sound ? 1 : 0);
            EXPECT_EQ(presets, sw.vibration ? 1 : 0);
            // Let go off the button: the press was answered, nothing else happens.
            world->pointerUp({1, 1});
            frames(12); // presses a fifth of a second apart, as a finger makes them
        }
    }
}
