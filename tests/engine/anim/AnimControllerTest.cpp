/*
 * Drives an AnimController through an engine in frames of 0.1 s and checks its state machine, clip
 * playback, animation events and reports of bad definitions. A test fills in parameters, clips and
 * layers in code, runs frames, then reads back the current state, the normalised time, the
 * transform of the child Arm or the captured log. The controller takes up its definitions on the
 * first query or frame after they are set, so they are assigned first, and lists changed later are
 * followed by rebuild().
 */
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "tests/engine/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace sb::test {

namespace {

// Records what a render integration would receive.
struct RecordingSink : AnimMaterialSink {
    // Names and properties are stored as copies, because a string_view only borrows its text and
    // the calls are examined after the frames have run.
    std::vector<std::tuple<std::string, std::string, int, float>> calls; // object, property, channel, value
    void setMaterialValue(SceneObject& target, std::string_view property, int channel, float value) override {
        calls.emplace_back(target.name, std::string(property), channel, value);
    }
};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class AnimControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }

    // Whole frames of 0.1 s of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.1);
    }

    // Members are built in this order and destroyed in reverse. The log capture is in place before
    // the engine exists and outlasts it, and each later member is made from one above it.
    LogCapture log;
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* hero = s.createObject("Hero");
    SceneObject* arm = s.createObject("Arm", &hero->transform());
    AnimController* anim = hero->addComponent<AnimController>();
};

TEST_F(AnimControllerTest, ATriggerStaysSetUntilATransitionConsumesIt) {
    anim->parameters = {triggerParam("Jump")};
    anim->clips = {clip("Hop", 0.5f, false)};
    // Idle leaves only on the trigger and Jump only at its exit time, the end of the 0.5 s hop.
    // While Jump plays, nothing tests the trigger, which is what lets it wait.
    anim->layers = {
        layer("Base", {state("Idle", "", {when("Jump", {{"Jump"}})}), state("Jump", "Hop", {atExit("Idle", 1)})})};
    EXPECT_TRUE(anim->isInState("Idle"));

    anim->setTrigger("Jump");
    EXPECT_TRUE(anim->isTriggerSet("Jump"));
    frames(1);
    EXPECT_TRUE(anim->isInState("Jump"));
    EXPECT_FALSE(anim->isTriggerSet("Jump")) << "firing the transition consumes the trigger";

    // Set again while no transition of the current state tests it: it waits.
    anim->setTrigger("Jump");
    frames(3);
    EXPECT_TRUE(anim->isInState("Jump"));
    EXPECT_TRUE(anim->isTriggerSet("Jump"));
    frames(3); // past the hop's end: back to Idle, where the waiting trigger fires at once
    EXPECT_TRUE(anim->isInState("Jump"));
    EXPECT_FALSE(anim->isTriggerSet("Jump"));

    // Reset before it is seen: nothing happens.
    frames(6);
    // The 0.6 s just run outlast the hop, and this time no trigger is waiting, so the controller
    // has come to rest in Idle before the reset is tried.
    ASSERT_TRUE(anim->isInState("Idle"));
    anim->setTrigger("Jump");
    anim->resetTrigger("Jump");
    frames(2);
    EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(AnimControllerTest, BoolsDriveTransitionsBothWays) {
    anim->parameters = {boolParam("isRunning"), boolParam("grounded", true)};
    // The two states test the same bool for opposite values, so after a change only one of the
    // transitions can fire, and the way back stays shut until the bool flips.
    anim->layers = {layer("Base", {state("Idle", "", {when("Run", {{"isRunning", true}})}),
                                   state("Run", "", {when("Idle", {{"isRunning", false}})})})};
    EXPECT_TRUE(anim->getBool("grounded")) << "declared default";
    EXPECT_FALSE(anim->getBool("isRunning"));

    anim->setBool("isRunning", true);
    EXPECT_TRUE(anim->getBool("isRunning"));
    frames(1);
    EXPECT_TRUE(anim->isInState("Run"));
    frames(2);
    EXPECT_TRUE(anim->isInState("Run")) << "a bool is not consumed, and Run only leaves on false";
    anim->setBool("isRunning", false);
    frames(1);
    EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(AnimControllerTest, UnknownParametersAndStatesWarnOncePerName) {
    anim->parameters = {boolParam("isRunning"), triggerParam("Go")};
    anim->layers = {layer("Base", {state("Idle", "")})};
    anim->setBool("isRuning", true);
    anim->setBool("isRuning", true);
    anim->setTrigger("isRunning"); // a bool, not a trigger
    // The reverse mismatch: Go exists, but as a trigger, so reading it as a bool warns and gives
    // false.
    EXPECT_FALSE(anim->getBool("Go"));
    anim->play("Fly");
    anim->play("Fly");
    // The misspelt bool and the missing state were each used twice but are counted once. Without
    // that limit, a call made every frame would flood the log.
    EXPECT_EQ(log.count(LogLevel::Warning, "\"isRuning\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "trigger \"isRunning\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "bool parameter \"Go\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "state \"Fly\""), 1);
    // Setting a trigger under a bool's name must leave the bool itself untouched.
    EXPECT_FALSE(anim->getBool("isRunning"));
    EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(AnimControllerTest, ExitTimeEndsAOneShotState) {
    anim->clips = {clip("Fall", 1.0f, false)};
    anim->layers = {layer("Base", {state("Fall", "Fall", {atExit("Swim", 1)}), state("Swim", "")})};
    frames(5);
    EXPECT_TRUE(anim->isInState("Fall"));
    EXPECT_NEAR(anim->normalisedTime(), 0.5f, 1e-4f);
    // Six more frames reach 1.1 s, past the exit point at the clip's end. Swim then counts its own
    // time from the start instead of carrying on from Fall's.
    frames(6);
    EXPECT_TRUE(anim->isInState("Swim"));
    EXPECT_LT(anim->normalisedTime(), 0.15f);
}

TEST_F(AnimControllerTest, ExitTimeWithAConditionWaitsForTheLoopPoint) {
    // In a looping state an exit time below 1 is passed once per loop.
    anim->parameters = {boolParam("tired")};
    anim->clips = {clip("Loop", 1.0f, true)};
    anim->layers = {
        layer("Base", {state("Walk", "Loop", {atExit("Rest", 0.5f, {{"tired", true}})}), state("Rest", "")})};
    frames(7); // 0.7 into the first loop: the exit point has gone by
    anim->setBool("tired", true);
    // The exit points lie at 0.5, 1.5 and so on. The bool was set at 0.7, so it has no effect at
    // 0.9 or 1.4 and counts only in the frame that reaches 1.5.
    frames(2);
    EXPECT_TRUE(anim->isInState("Walk"));
    EXPECT_NEAR(anim->normalisedTime(), 0.9f, 1e-4f);
    frames(5);
    EXPECT_TRUE(anim->isInState("Walk")) << "1.4: the next exit point is still ahead";
    frames(1);
    EXPECT_TRUE(anim->isInState("Rest"));
}

TEST_F(AnimControllerTest, AnyStateTransitionsGoFirstAndDoNotReenterByDefault) {
    anim->parameters = {triggerParam("Drown"), boolParam("falling")};
    anim->layers = {layer("Base",
                          {state("Swim", "", {when("Fall", {{"falling"}})}), state("Fall", ""), state("Sink", "")},
                          {when("Sink", {{"Drown"}})})};
    // Both transitions are ready in the same frame: Swim's own leads to Fall, the any-state one to
    // Sink. Ending up in Sink proves which is tried first.
    anim->setBool("falling", true);
    anim->setTrigger("Drown");
    frames(1);
    EXPECT_TRUE(anim->isInState("Sink"));
    frames(3);
    float before = anim->normalisedTime();
    // The any-state transition now points at the state that is already playing. Taking it would
    // reset the time and use up the trigger, so both are checked.
    anim->setTrigger("Drown");
    frames(1);
    EXPECT_TRUE(anim->isInState("Sink"));
    EXPECT_GT(anim->normalisedTime(), before) << "not restarted";
    EXPECT_TRUE(anim->isTriggerSet("Drown")) << "not consumed either";
}

TEST_F(AnimControllerTest, PlayJumpsToANormalisedTimeOnTheLayerThatHasTheState) {
    // Curve times are seconds, not normalised time. Scale y runs from 1 at 0 s to 3 at 2 s, so at
    // normalised time n it is 1 + 2n.
    anim->clips = {clip("Grow", 2.0f, false, {transformCurve("Arm", AnimTarget::Scale, 1, Curve::line(0, 1, 2, 3))})};
    anim->layers = {layer("Body", {state("Idle", "")}), layer("Hair", {state("Short", ""), state("Grow", "Grow")})};
    frames(1);

    // Layer -1 leaves the choice of layer to the controller. Only Hair, at index 1, has a state
    // Grow, so Body must stay in Idle.
    anim->play("Grow", -1, 0.25f);
    EXPECT_TRUE(anim->isInState("Grow", 1));
    EXPECT_FALSE(anim->isInState("Grow", 0));
    EXPECT_TRUE(anim->isInState("Idle", 0));
    EXPECT_EQ(anim->currentState(1), "Grow");
    EXPECT_NEAR(anim->normalisedTime(1), 0.25f, 1e-6f);
    frames(1); // 0.25 of 2 s is 0.5 s; then one frame of 0.1 s
    EXPECT_NEAR(arm->transform().localScale().y, 1 + 0.6f, 1e-4f);
    EXPECT_EQ(arm->transform().localScale().x, 1.0f) << "only the animated component changes";

    // Held at a point by playing it every frame (the late call writes it in the same frame).
    for (float at : {0.5f, 0.1f, 1.0f}) {
        struct Holder : Behaviour {
            AnimController* a = nullptr;
            float at = 0;
            void onUpdate() override { a->play("Grow", -1, at); }
        };
        SceneObject* driver = s.createObject("Driver");
        Holder* h = driver->addComponent<Holder>();
        h->a = anim;
        h->at = at;
        frames(1);
        // No extra 0.1 s shows up here, unlike after the play between frames above: at 0.5 the
        // scale is exactly 2, not 2.1.
        EXPECT_NEAR(arm->transform().localScale().y, 1 + 2 * at, 1e-4f) << at;
        // The driver goes before the next round adds another, or two holders would set different
        // times in the same frame.
        s.destroy(driver);
        frames(1);
    }

    // Without a time, playing the current state keeps its time; another state starts at 0.
    anim->play("Grow", 1, 0.5f);
    frames(2);
    float t = anim->normalisedTime(1);
    anim->play("Grow");
    EXPECT_EQ(anim->normalisedTime(1), t);
    // Passing through Short makes Grow a newly entered state, which is why its time is 0
    // afterwards and not t.
    anim->play("Short");
    anim->play("Grow");
    EXPECT_EQ(anim->normalisedTime(1), 0.0f);
}

TEST_F(AnimControllerTest, DisabledNothingAdvancesAndEnabledItGoesOn) {
    anim->clips = {
        clip("Raise", 1.0f, false, {transformCurve("Arm", AnimTarget::Position, 1, Curve::line(0, 0, 1, 1))})};
    anim->layers = {layer("Base", {state("Raise", "Raise", {atExit("Done", 1)}), state("Done", "")})};
    frames(3);
    const float t = anim->normalisedTime();
    const float y = arm->transform().localPosition().y;
    EXPECT_NEAR(y, 0.3f, 1e-4f);

    anim->setEnabled(false);
    // Twenty frames are 2 s, twice the clip's length. If time still ran while disabled, the state
    // would have moved on to Done.
    frames(20);
    EXPECT_EQ(anim->normalisedTime(), t);
    EXPECT_EQ(arm->transform().localPosition().y, y);
    EXPECT_TRUE(anim->isInState("Raise")) << "no transition while disabled";

    anim->setEnabled(true);
    // Playback resumes at 0.3 and two frames bring it to 0.5, so the 2 s spent disabled are not
    // made up.
    frames(2);
    EXPECT_NEAR(arm->transform().localPosition().y, 0.5f, 1e-4f);
}

TEST_F(AnimControllerTest, SpeedAndTimeScaleSetTheRate) {
    anim->clips = {clip("Loop", 1.0f, true)};
    anim->layers = {layer("Base", {state("Loop", "Loop")})};
    // Each frame adds 0.1 times the speed times the time scale. Two frames at speed 2 give 0.4;
    // two more at scale 0.5 add 0.2; one unscaled frame adds a full 0.2, making 0.8; at scale 0
    // nothing is added.
    anim->speed = 2;
    frames(2);
    EXPECT_NEAR(anim->normalisedTime(), 0.4f, 1e-4f);

    e.time().timeScale = 0.5f;
    frames(2);
    EXPECT_NEAR(anim->normalisedTime(), 0.6f, 1e-4f);
    anim->unscaledTime = true;
    frames(1);
    EXPECT_NEAR(anim->normalisedTime(), 0.8f, 1e-4f);
    e.time().timeScale = 0;
    anim->unscaledTime = false;
    frames(3);
    EXPECT_NEAR(anim->normalisedTime(), 0.8f, 1e-4f);
}

TEST_F(AnimControllerTest, AClipMovesAChildAndWritesMaterialValues) {
    RecordingSink sink;
    e.setService<AnimMaterialSink>(&sink);
    // Only y has a position curve, so the 5 and 7 show that a clip leaves the other components as
    // they were.
    arm->transform().setLocalPosition({5, 0, 7});
    // An empty target means the controller's own object, here Hero. Channel -1 stands for a plain
    // number and channel 3 for a colour's alpha.
    anim->clips = {clip("Glow", 1.0f, false,
                        {transformCurve("Arm", AnimTarget::Position, 1, Curve::line(0, 0, 1, 2)),
                         transformCurve("Arm", AnimTarget::Rotation, 1, Curve::line(0, 0, 1, 90)),
                         materialCurve("Arm", "_EmissionStrength", -1, Curve::line(0, 0, 1, 4)),
                         materialCurve("", "_BaseColor", 3, Curve::line(0, 1, 1, 0))})};
    anim->layers = {layer("Base", {state("Glow", "Glow")})};
    frames(5);

    // Five frames reach the middle of the clip, so each curve is halfway: y is 1, the turn 45
    // degrees, the strength 2 and the alpha 0.5.
    expectNear(arm->transform().localPosition(), {5, 1, 7});
    expectNear(arm->transform().forward(), Quat::fromEuler(0, 45, 0) * Vec3::forward());
    const MaterialOverrides& m = anim->materialOverrides();
    ASSERT_TRUE(m.value(*arm, "_EmissionStrength").has_value());
    EXPECT_NEAR(*m.value(*arm, "_EmissionStrength"), 2.0f, 1e-4f);
    EXPECT_FALSE(m.value(*hero, "_EmissionStrength").has_value());
    ColorRgba c = m.color(*hero, "_BaseColor", {0.2f, 0.4f, 0.6f, 1});
    EXPECT_EQ(c.r, 0.2f) << "channels that are not animated keep the material's value";
    EXPECT_EQ(c.b, 0.6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);

    // The sink heard each value once per frame, the latest last.
    ASSERT_EQ(sink.calls.size(), 10u);
    // Two material curves over five frames make the ten calls, and the transform curves add none.
    // Entries 8 and 9 belong to the fifth frame, in the order the clip lists its curves.
    EXPECT_EQ(std::get<0>(sink.calls[8]), "Arm");
    EXPECT_EQ(std::get<1>(sink.calls[8]), "_EmissionStrength");
    EXPECT_EQ(std::get<2>(sink.calls[8]), -1);
    EXPECT_NEAR(std::get<3>(sink.calls[8]), 2.0f, 1e-4f);
    EXPECT_EQ(std::get<0>(sink.calls[9]), "Hero");
    EXPECT_EQ(std::get<2>(sink.calls[9]), 3);
    // The sink is local to this test while the engine belongs to the fixture and lives longer, so
    // the engine must not keep the pointer.
    e.setService<AnimMaterialSink>(nullptr);
}

TEST_F(AnimControllerTest, EulerCurvesPastTheReadBackRangeKeepTheirAxes) {
    // Turned 90 about Y, then 0..180 about X: read back, such turns come out as another
    // triple, and rebuilding from it would spin the wrong axes.
    arm->transform().setLocalEulerAngles({0, 90, 0});
    anim->clips = {
        clip("Flip", 1.0f, false, {transformCurve("Arm", AnimTarget::Rotation, 0, Curve::line(0, 0, 1, 180))})};
    anim->layers = {layer("Base", {state("Flip", "Flip")})};
    // Ten frames play the clip and two more hold its end, so x stops at 180. From the sixth frame
    // on x is past 90, where the angles read back no longer match those written.
    for (int i = 1; i <= 12; ++i) {
        frames(1);
        float x = std::min(1.0f, 0.1f * float(i)) * 180;
        Quat want = Quat::fromEuler(x, 90, 0);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1,
        // and its absolute value is compared.
        EXPECT_NEAR(std::fabs(Quat::dot(arm->transform().localRotation(), want)), 1.0f, 1e-4f) << x;
    }
}

TEST_F(AnimControllerTest, LaterLayersOverrideTheSameValue) {
    anim->clips = {clip("Low", 1.0f, true,
                        {transformCurve("Arm", AnimTarget::Position, 0, Curve::constant(1)),
                         transformCurve("Arm", AnimTarget::Position, 2, Curve::constant(3))}),
                   clip("High", 1.0f, true, {transformCurve("Arm", AnimTarget::Position, 0, Curve::constant(9))})};
    anim->layers = {layer("Base", {state("Low", "Low")}), layer("Top", {state("High", "High")})};
    frames(1);
    // The override works per value, not per layer. Both clips write x and the later layer's 9
    // wins; z is written only by Low and keeps its 3.
    expectNear(arm->transform().localPosition(), {9, 0, 3});
}

TEST_F(AnimControllerTest, AnimationEventsCallOperationsOnTheObjectsBehaviours) {
    AnimEventProbe* probe = hero->addComponent<AnimEventProbe>();
    // The events are given to the clip out of time order, and the last names an operation the
    // probe does not have.
    AnimEvent step{0.5f, "Footstep", 2.5f};
    AnimEvent start{0.0f, "Say", std::string("hup")};
    AnimEvent missing{0.2f, "Dance", {}};
    anim->clips = {clip("Walk", 1.0f, true, {}, {step, start, missing})};
    anim->layers = {layer("Base", {state("Walk", "Walk")})};

    // Footstep falls due at 0.5 and 1.5 s. Dance falls due twice as well, at 0.2 and 1.2 s, yet
    // gives one report.
    frames(16); // 1.6 s: two steps, two starts (0 and 1.0)
    EXPECT_EQ(probe->steps, (std::vector<float>{2.5f, 2.5f}));
    EXPECT_EQ(probe->says, (std::vector<std::string>{"hup", "hup"}));
    EXPECT_EQ(log.count(LogLevel::Error, "\"Dance\""), 1) << "reported once, not every loop";

    // A one-shot clip calls its event once, even while it sits at its end.
    AnimEvent ping{0.3f, "Ping", {}};
    anim->clips.push_back(clip("Wave", 0.3f, false, {}, {ping}));
    anim->layers[0].states.push_back(state("Wave", "Wave"));
    // The controller has already taken up the old lists, so it has to build again before play can
    // find Wave.
    anim->rebuild();
    anim->play("Wave");
    // Ping sits exactly at the clip's end. Ten frames last 1 s, so for most of them the clip is
    // held at the very time of its event.
    frames(10);
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(AnimControllerTest, AnEventWithAnArgumentTheOperationCannotTakeIsReported) {
    AnimEventProbe* probe = hero->addComponent<AnimEventProbe>();
    anim->clips = {clip("Walk", 0.5f, true, {}, {AnimEvent{0.1f, "Footstep", std::string("loud")}})};
    anim->layers = {layer("Base", {state("Walk", "Walk")})};
    // In 1.2 s the 0.5 s loop passes the event at 0.1, 0.6 and 1.1 s. The text argument is refused
    // each time, but only one report is made.
    frames(12);
    EXPECT_TRUE(probe->steps.empty());
    EXPECT_EQ(log.count(LogLevel::Error, "takes float"), 1);
}

TEST_F(AnimControllerTest, AnEventThatPlaysAnotherStateStopsTheRestOfTheClip) {
    struct Switcher : Behaviour {
        AnimController* a = nullptr;
        int calls = 0;
        void Next() {
            ++calls;
            a->play("Other");
        }
    };
    // Registered here so that the event can find the operation by name.
    static const bool registered = [] {
        // A static initialiser runs once per process, so repeating the test does not register the
        // type again.
        registerType<Switcher>("AnimTestSwitcher", "Behaviour").op("Next", &Switcher::Next);
        return true;
    }();
    (void)registered;
    Switcher* sw = hero->addComponent<Switcher>();
    sw->a = anim;
    AnimEventProbe* probe = hero->addComponent<AnimEventProbe>();
    // Next falls due at 0.1 s and leaves First. Ping at 0.15 s lies well inside the three frames
    // run, so it would be called if the rest of the clip's events were still handled.
    anim->clips = {clip("First", 1.0f, false, {}, {AnimEvent{0.1f, "Next", {}}, AnimEvent{0.15f, "Ping", {}}})};
    anim->layers = {layer("Base", {state("First", "First"), state("Other", "")})};
    frames(3);
    EXPECT_EQ(sw->calls, 1);
    EXPECT_EQ(probe->pings, 0);
    EXPECT_TRUE(anim->isInState("Other"));
}

TEST_F(AnimControllerTest, BrokenReferencesAreReportedAndTheRestWorks) {
    anim->parameters = {boolParam("ok")};
    anim->clips = {clip("Move", 1.0f, false, {transformCurve("Leg", AnimTarget::Position, 0, Curve::constant(1))})};
    // A leads to a state that does not exist, then to B on an undeclared parameter, then to B on a
    // good condition. B itself is defined twice, first with an unknown clip.
    anim->layers = {
        layer("Base", {state("A", "Move", {when("Nowhere", {{"ok"}}), when("B", {{"missing"}}), when("B", {{"ok"}})}),
                       state("B", "NoSuchClip"), state("B", "")})};
    anim->layers[0].defaultState = "Z";
    // With no state Z the layer starts in its first state. This query comes before any frame, and
    // it is enough to bring out the reports counted below.
    EXPECT_TRUE(anim->isInState("A"));
    EXPECT_EQ(log.count(LogLevel::Error, "no default state \"Z\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "no such state"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "unknown parameter \"missing\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "unknown clip \"NoSuchClip\""), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "two states called \"B\""), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "\"Leg\""), 1);
    // Of A's three transitions only the last is sound, and it must still fire although its
    // neighbours are broken.
    anim->setBool("ok", true);
    frames(1);
    EXPECT_TRUE(anim->isInState("B"));
}

TEST_F(AnimControllerTest, ADestroyedTargetIsSkipped) {
    anim->clips = {clip("Raise", 1.0f, true,
                        {transformCurve("Arm", AnimTarget::Position, 1, Curve::line(0, 0, 1, 1)),
                         transformCurve("", AnimTarget::Position, 0, Curve::line(0, 0, 1, 1))})};
    anim->layers = {layer("Base", {state("Raise", "Raise")})};
    frames(2);
    // Two frames have already moved Arm, so it disappears in the middle of playback. Hero's curve
    // in the same clip must still reach 0.5 after five frames in all.
    s.destroy(arm);
    frames(3);
    EXPECT_NEAR(hero->transform().localPosition().x, 0.5f, 1e-4f);
}

} // namespace
} // namespace sb::test
