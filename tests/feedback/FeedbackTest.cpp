/*
 * Boots the game root and checks its feedback: haptic calls, sounds and particle effects. The
 * haptic tests choose a platform before booting and then count what the recorded device received,
 * while the audio tests look at the two sound sources and the trace. Many checks depend on time,
 * so the tests advance frames or seconds between a request and its result. The vibration and sound
 * switches on `gm` are flipped in mid-test to tell what they block from what they leave running.
 */
#include "../ui/GameRootFixture.h"

#include "engine/audio/SoundSource.h"
#include "engine/particles/ParticleEmitter.h"
#include "feedback/ParticleDestructor.h"
#include "feedback/PlayParticle.h"
#include "feedback/TriggerHaptic.h"

using namespace sb;
using sbtest::GameRootFixture;

namespace {
struct HapticsTest : GameRootFixture {
    Yarb_HapticManager* hm = nullptr;
    // The platform has to be set before boot(). The calls are cleared last, so anything sent
    // during boot is left out of a test's counts.
    void start(HapticsPlatform platform) {
        options.platform = platform == HapticsPlatform::Ios       ? "ios"
                           : platform == HapticsPlatform::Android ? "android"
                                                                  : "desktop";
        boot();
        hm = engine->activeScene()->findObjectOfType<Yarb_HapticManager>();
        ASSERT_TRUE(hm);
        haptics->clearCalls();
    }
    // Counts the calls of one kind that took effect; ignored ones are left out. The comparison
    // yields 0 or 1, which is added to the sum.
    int count(HapticCallKind kind) const {
        int n = 0;
        for (auto& c : haptics->calls()) n += c.kind == kind && !c.ignored;
        return n;
    }
};
} // namespace

// Goes through the manager's ways of playing with the switch off, then turns it on again to show
// that the silence came from the switch.
TEST_F(HapticsTest, WithVibrationOffNothingReachesTheDevice) {
    start(HapticsPlatform::Ios);
    gm->canVibrate = false;
    trace.clear();
    hm->PlayPreset(HapticPreset::LightImpact);
    hm->PlayTransient(1, 1);
    hm->ButtonPress();
    hm->PlayStamp();
    hm->PlayStars();
    hm->PlayMoneyShower();
    hm->PlaySplash();
    hm->PlayContinuous(1, 1, 1, true);
    hm->PlayIncrementer();
    hm->StartAndroidContinuous(HapticPreset::Selection, 0.1f);
    // Gives the patterns that play over several frames a chance to send something.
    frames(3);
    // Stricter than count(): even a call marked as ignored would fail here.
    EXPECT_TRUE(haptics->calls().empty());
    EXPECT_FALSE(hm->isContinuousPlaying);
    // The presets asked for stay visible to QA, marked as suppressed.
    int suppressed = 0;
    for (const auto& l : trace)
        if (l.value("event", "") == "haptic" && l.value("suppressed", false)) {
            EXPECT_EQ(l.value("call", ""), "preset");
            ++suppressed;
        }
    EXPECT_GE(suppressed, 2) << "the light impact and the first preset of the loop";
    gm->canVibrate = true;
    hm->PlayPreset(HapticPreset::LightImpact);
    frames(1); // a preset reaches the device as its frame ends
    EXPECT_EQ(count(HapticCallKind::Preset), 1) << "switched back on, presets play again";
}

TEST_F(HapticsTest, ButtonPressDependsOnThePlatform) {
    struct Case {
        HapticsPlatform platform;
        HapticCallKind kind;
        int count;
    } cases[] = {{HapticsPlatform::Ios, HapticCallKind::Transient, 1},
                 {HapticsPlatform::Android, HapticCallKind::Preset, 1},
                 {HapticsPlatform::Desktop, HapticCallKind::Preset, 0}};
    for (auto c : cases) {
        // Each case boots afresh and clears the calls, so no count carries over from the platform
        // before. Desktop expects 0 because count() leaves out ignored calls.
        start(c.platform);
        hm->ButtonPress();
        frames(1); // a preset reaches the device as its frame ends
        EXPECT_EQ(count(c.kind), c.count) << hapticsPlatformName(c.platform);
        if (c.platform == HapticsPlatform::Ios) {
            EXPECT_FLOAT_EQ(haptics->calls().back().intensity, 0.7f);
            EXPECT_FLOAT_EQ(haptics->calls().back().sharpness, 1.0f);
        }
    }
}

// Timeline: the first pattern starts at 0 and would end at 1.0. Its replacement starts at 0.5 and
// ends at 1.5, so it still plays at 1.3 and is over at 1.6.
TEST_F(HapticsTest, ContinuousPatternsResetOnlyWhenAsked) {
    start(HapticsPlatform::Ios);
    hm->PlayContinuous(0.5f, 0.5f, 1.0f, false);
    EXPECT_TRUE(hm->isContinuousPlaying);
    hm->PlayContinuous(0.9f, 0.9f, 5.0f, false); // ignored: one already plays
    // The unchanged intensity shows that the second call was dropped as a whole and did not alter
    // the running pattern.
    EXPECT_FLOAT_EQ(hm->intensity, 0.5f);
    seconds(0.5);
    hm->PlayContinuous(0.8f, 0.2f, 1.0f, true); // replaces it and runs its full second
    EXPECT_FLOAT_EQ(hm->intensity, 0.8f);
    seconds(0.8); // the first one's end has passed: it must not stop the new pattern
    EXPECT_TRUE(hm->isContinuousPlaying);
    seconds(0.3);
    EXPECT_FALSE(hm->isContinuousPlaying);
}

TEST_F(HapticsTest, StopContinuousWithTheSwitchOffKeepsTheFlag) {
    start(HapticsPlatform::Ios);
    // Ten seconds is far longer than the frames run below, so the pattern cannot end by itself and
    // the flag depends on StopContinuous alone.
    hm->PlayContinuous(0.5f, 0.5f, 10, false);
    gm->canVibrate = false;
    haptics->clearCalls();
    frames(3);
    EXPECT_EQ(count(HapticCallKind::ContinuousUpdate), 0); // no updates while off
    // With the switch off the stop does nothing, so the flag stays set until the same call is made
    // with the switch on.
    hm->StopContinuous();
    EXPECT_TRUE(hm->isContinuousPlaying);
    gm->canVibrate = true;
    hm->StopContinuous();
    EXPECT_FALSE(hm->isContinuousPlaying);
}

TEST_F(HapticsTest, TheIncrementerCountsGameTime) {
    start(HapticsPlatform::Ios);
    // Set before the incrementer starts, so that none of its game time passes during the 90
    // frames.
    engine->time().timeScale = 0;
    hm->PlayIncrementer();
    frames(90); // game time stands still: a transient every frame, no end
    int sent = count(HapticCallKind::TransientPattern);
    EXPECT_GE(sent, 90);
    engine->time().timeScale = 1;
    // With game time running again, 1.1 seconds outlast the incrementer. The calls are cleared
    // after that, so the five frames below would show any transient still being sent.
    seconds(1.1);
    haptics->clearCalls();
    frames(5);
    EXPECT_EQ(count(HapticCallKind::TransientPattern), 0);
}

// Starting a second loop replaces the remembered handle without ending the first loop. The stop
// therefore ends HeavyImpact, while Selection goes on.
TEST_F(HapticsTest, AndroidLoopsStopOnlyTheLatestHandle) {
    start(HapticsPlatform::Android);
    hm->StopAndroidContinuous(); // nothing to stop
    hm->StartAndroidContinuous(HapticPreset::Selection, 0.5f);
    hm->StartAndroidContinuous(HapticPreset::HeavyImpact, 0.5f);
    hm->StopAndroidContinuous();
    haptics->clearCalls();
    // 1.05 / 0.5 = 2.1, so two Selection presets are expected, with 0.05 seconds to spare for the
    // second.
    seconds(1.05);
    int selection = 0, heavy = 0;
    for (auto& c : haptics->calls()) {
        selection += c.preset == HapticPreset::Selection;
        heavy += c.preset == HapticPreset::HeavyImpact;
    }
    EXPECT_EQ(heavy, 0);
    EXPECT_EQ(selection, 2);
}

TEST_F(HapticsTest, TriggerHapticHonoursTheSwitch) {
    start(HapticsPlatform::Ios);
    auto* t = engine->activeScene()->createObject("T")->addComponent<TriggerHaptic>();
    t->triggerHaptic(HapticPreset::Success);
    // Counted without running a frame first, unlike the presets played through `hm` above.
    EXPECT_EQ(count(HapticCallKind::Preset), 1);
    gm->canVibrate = false;
    t->triggerHaptic(HapticPreset::Success);
    // The calls were not cleared, so the 1 is still the first trigger and the second added
    // nothing.
    EXPECT_EQ(count(HapticCallKind::Preset), 1) << "silent while vibration is off";
}

namespace {
struct AudioTest : GameRootFixture {
    Yarb_AudioManager* am = nullptr;
    // Checks both sound sources as well as the manager, since the tests go straight through these
    // pointers.
    void start() {
        boot();
        am = engine->activeScene()->findObjectOfType<Yarb_AudioManager>();
        ASSERT_TRUE(am && am->effects && am->gameplay);
    }
};
} // namespace

TEST_F(AudioTest, NothingStartsWithTheSoundOffButStopsStillWork) {
    start();
    // Started before the switch goes off, and looping, so it cannot run out during the two seconds
    // below.
    am->PlayGameplay(am->splashClip, 1, 1, true);
    EXPECT_TRUE(am->gameplay->isPlaying());
    gm->canSFX = false;
    seconds(2);
    EXPECT_TRUE(am->gameplay->isPlaying()); // a looping sound goes on after the switch
    am->PlayEffect(am->starClip, 1);
    am->PlayRipple();
    EXPECT_FALSE(am->effects->isPlaying());
    am->StopGameplay();
    EXPECT_FALSE(am->gameplay->isPlaying());
}

// The first ripple is refused because the splash is playing. After the stop, the second one sets
// its own clip and a volume of 0.3 but leaves pitch 2 and looping as the splash call set them.
TEST_F(AudioTest, RipplesNeverCutInAndKeepTheLastPitchAndLooping) {
    start();
    am->PlayGameplay(am->splashClip, 1, 2, true);
    am->PlayRipple();
    EXPECT_EQ(am->gameplay->clip.path, am->splashClip.path);
    am->StopGameplay();
    am->PlayRipple();
    EXPECT_EQ(am->gameplay->clip.path, am->rippleClip.path);
    EXPECT_FLOAT_EQ(am->gameplay->volume, 0.3f);
    EXPECT_FLOAT_EQ(am->gameplay->pitch, 2);
    EXPECT_TRUE(am->gameplay->loop);
}

TEST_F(AudioTest, ANewEffectCutsOffThePlayingOne) {
    start();
    am->PlayEffect(am->cheerClip, 1);
    am->PlayEffect(am->starClip, 0.5f);
    EXPECT_EQ(am->effects->clip.path, am->starClip.path);
    EXPECT_TRUE(am->effects->isPlaying());
    // Both effects share one source, so the trace has to show two plays and one stop, the stop
    // being the cheer giving way to the star sound.
    int plays = 0, stops = 0;
    for (auto& l : trace)
        if (l["event"] == "sound" && l["source"] == "GameRoot/Audio/Effects") {
            plays += l["call"] == "play";
            stops += l["call"] == "stop";
        }
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(stops, 1);
}

TEST_F(GameRootFixture, OneShotEffectsCleanUpAndDelayedPlaysStack) {
    boot();
    Scene& s = *engine->activeScene();
    // Emitters are set up before their objects come alive, as scene data would have them.
    auto emitterOn = [&](const char* name) {
        SceneObject* o = s.createObject(name);
        o->setActive(false);
        o->addComponent<ParticleEmitter>()->playOnAwake = false;
        return o;
    };
    SceneObject* idle = emitterOn("Idle");
    idle->addComponent<ParticleDestructor>();
    idle->setActive(true);
    // A Ref turns false once its object is destroyed. The raw pointer does not, so it must not be
    // used after the frames below.
    Ref<SceneObject> idleRef(idle);
    SceneObject* looping = emitterOn("Looping");
    looping->setActive(true);
    auto* loopEmitter = looping->getComponent<ParticleEmitter>();
    loopEmitter->looping = true;
    // Has to play before the ParticleDestructor is added; an emitter that never started is removed
    // on its first frame, as the idle one shows.
    loopEmitter->play();
    looping->addComponent<ParticleDestructor>();
    Ref<SceneObject> loopRef(looping);
    frames(2);
    EXPECT_FALSE(idleRef); // never started: gone on its first frame
    seconds(3);
    EXPECT_TRUE(loopRef);
    // While it loops the object stays, as the three seconds above show; stopping the emitter is
    // what lets it be removed.
    loopEmitter->stop();
    seconds(6);
    EXPECT_FALSE(loopRef);

    SceneObject* fx = emitterOn("Fx");
    fx->setActive(true);
    auto* emitter = fx->getComponent<ParticleEmitter>();
    auto* pp = s.createObject("Player")->addComponent<PlayParticle>();
    pp->ps = emitter;
    // With a delay of 0.5 the emitter is still quiet at 0.4 and playing at 0.4 + 0.2 = 0.6
    // seconds.
    pp->Play(0.5f);
    seconds(0.4);
    EXPECT_FALSE(emitter->isPlaying());
    seconds(0.2);
    EXPECT_TRUE(emitter->isPlaying());
}
