/*
 * Drives the haptics library by hand and checks what it did through three views: the trace lines
 * it emits, the call record it keeps and the messages it logs. Time moves only when a test calls
 * advance(), directly or through the fixture's frames(), so each event can be pinned to a frame.
 * Presets are held until flushPreset() or the next advance, while the other calls leave their
 * trace line at once. Tests run on the Desktop platform unless they switch; it reports no motor,
 * yet patterns and continuous haptics still run on the timeline there.
 */
#include "engine/haptics/Haptics.h"

#include "tests/engine/haptics/HapticTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sb {
namespace {

using nlohmann::json;

// Three taps of rising intensity, so a test can tell which one played. They give no sharpness,
// which lets a test see the default, and they start at 0.5 s so nothing plays during the call
// itself.
constexpr const char* kThreeTaps = R"({"Version": 1.0, "Pattern": [
  { "Event": { "Time": 0.5, "EventType": "HapticTransient",
               "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 0.6 } ] } },
  { "Event": { "Time": 0.7, "EventType": "HapticTransient",
               "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 0.8 } ] } },
  { "Event": { "Time": 0.9, "EventType": "HapticTransient",
               "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 1.0 } ] } }
]})";

// A hit at once and a rumble whose intensity control halves it.
constexpr const char* kHitAndRumble = R"({"Pattern": [
  { "Event": { "Time": 0.0, "EventType": "HapticTransient",
               "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 1.0 },
                                    { "ParameterID": "HapticSharpness", "ParameterValue": 0.9 } ] } },
  { "Event": { "Time": 0.0, "EventType": "HapticContinuous", "EventDuration": 0.6,
               "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 0.8 },
                                    { "ParameterID": "HapticSharpness", "ParameterValue": 0.2 } ] } },
  { "Parameter": { "ParameterID": "HapticIntensityControl", "Time": 0.0, "ParameterValue": 0.5 } }
]})";

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }

    // Steps the library as the engine does: whole frames of 1/60 s.
    void frames(int count) {
        // 1/60 has no exact double, so the summed clock carries a little rounding; checks on times
        // reached this way use a tolerance.
        for (int i = 0; i < count; ++i) haptics.advance(1.0 / 60.0);
    }

    // Members are destroyed in reverse order, so the haptics object goes away while the trace
    // recorder and the log capture are still in place.
    LogCapture log;
    test::HapticTraceRecorder trace;
    Haptics haptics;
};

TEST_F(HapticsTest, PlatformQueriesFollowTheConfiguredPlatform) {
    struct Row {
        HapticsPlatform platform;
        bool ios, android, motor, core;
    };
    // The two capabilities are separate: Android has a motor but no Core Haptics, so neither query
    // can stand in for the other.
    const Row rows[] = {
        {HapticsPlatform::Desktop, false, false, false, false},
        {HapticsPlatform::Ios, true, false, true, true},
        {HapticsPlatform::Android, false, true, true, false},
    };
    EXPECT_EQ(haptics.platform(), HapticsPlatform::Desktop);
    for (const Row& r : rows) {
        SCOPED_TRACE(hapticsPlatformName(r.platform));
        // The same object is switched from row to row, so the answers have to follow the current
        // platform, not the one it was built with.
        haptics.setPlatform(r.platform);
        EXPECT_EQ(haptics.platform(), r.platform);
        EXPECT_EQ(haptics.isIos(), r.ios);
        EXPECT_EQ(haptics.isAndroid(), r.android);
        EXPECT_EQ(haptics.supportsHaptics(), r.motor);
        EXPECT_EQ(haptics.supportsCoreHaptics(), r.core);
    }
    Haptics onPhone(HapticsPlatform::Ios);
    EXPECT_TRUE(onPhone.isIos());
}

TEST_F(HapticsTest, EachCallWritesItsTraceLine) {
    haptics.playPreset(HapticPreset::LightImpact);
    haptics.flushPreset(); // a preset reaches the device as its frame ends
    haptics.playTransient(0.7f, 1.0f);
    haptics.playContinuous(0.4f, 0.3f, 2.0);
    haptics.updateContinuous(0.6f, 0.1f);
    haptics.stopContinuous();
    haptics.stopAll();
    // Json numbers compare exactly and these literals are doubles. The float 0.7f widened to
    // double is about 0.69999999, which would not match, so the trace has to write the shortened
    // decimal value.
    const json expected[] = {
        {{"call", "preset"}, {"preset", "light_impact"}},
        {{"call", "transient"}, {"intensity", 0.7}, {"sharpness", 1.0}},
        {{"call", "continuous_start"}, {"intensity", 0.4}, {"sharpness", 0.3}, {"duration", 2.0}},
        {{"call", "continuous_update"}, {"intensity", 0.6}, {"sharpness", 0.1}},
        {{"call", "stop"}, {"scope", "continuous"}},
        {{"call", "stop"}, {"scope", "all"}, {"ignored", true}}, // nothing left to stop
    };
    // An assertion rather than an expectation, because the loop below indexes trace.lines by the
    // size of the expected table.
    ASSERT_EQ(trace.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(trace.lines[i], expected[i]) << i;
    // The record holds the same calls, in order.
    ASSERT_EQ(haptics.calls().size(), std::size(expected));
    EXPECT_EQ(haptics.calls()[0].kind, HapticCallKind::Preset);
    EXPECT_EQ(haptics.calls()[0].preset, HapticPreset::LightImpact);
    EXPECT_FLOAT_EQ(haptics.calls()[1].intensity, 0.7f);
    // The continuous haptic was already ended by call 4, so this stop finds nothing playing and is
    // recorded as ignored instead of being left out.
    EXPECT_EQ(haptics.calls()[5].kind, HapticCallKind::StopAll);
    EXPECT_TRUE(haptics.calls()[5].ignored);
}

TEST_F(HapticsTest, PatternEventsPlayWhenTheirTimeComes) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    ASSERT_EQ(trace.lines.size(), 1u);
    // The duration is the time of the last tap, 0.9, since a transient adds no length of its own.
    EXPECT_EQ(trace.lines[0], (json{{"call", "pattern"}, {"pattern", "stars"}, {"duration", 0.9}}));
    EXPECT_TRUE(haptics.patternPlaying("stars"));

    frames(29); // 0.483 s: nothing yet
    EXPECT_TRUE(trace.played().empty());
    frames(1); // 0.5 s
    ASSERT_EQ(trace.played().size(), 1u);
    // The sharpness of 0.5 is the default, as the pattern text sets only the intensity.
    EXPECT_EQ(trace.played()[0], (json{{"call", "pattern"},
                                       {"pattern", "stars"},
                                       {"played", "transient"},
                                       {"at", 0.5},
                                       {"intensity", 0.6},
                                       {"sharpness", 0.5}}));
    frames(11); // 0.683 s
    EXPECT_EQ(trace.played().size(), 1u);
    frames(1); // 0.7 s
    EXPECT_EQ(trace.played().size(), 2u);
    frames(12); // 0.9 s: the last one, and the pattern is over
    ASSERT_EQ(trace.played().size(), 3u);
    EXPECT_EQ(trace.played()[2]["intensity"], 1.0);
    // The pattern leaves the timeline in the same step that plays its last event; no extra frame
    // is needed.
    EXPECT_FALSE(haptics.patternPlaying("stars"));
    EXPECT_EQ(haptics.patternsPlaying(), 0u);

    const HapticCall& last = haptics.calls().back();
    EXPECT_EQ(last.kind, HapticCallKind::PatternEvent);
    // The event keeps the 0.9 written in the pattern, while the call's time comes from 54 summed
    // steps and is only near it.
    EXPECT_DOUBLE_EQ(last.at, 0.9);
    EXPECT_NEAR(last.time, 0.9, 1e-9);
}

TEST_F(HapticsTest, OneLongStepPlaysEveryEventItPassesInOrder) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    // A single step of 2 s passes all three taps. Each must still report its own time, not the end
    // of the step, and none may be skipped.
    haptics.advance(2.0);
    auto played = trace.played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0]["at"], 0.5);
    EXPECT_EQ(played[1]["at"], 0.7);
    EXPECT_EQ(played[2]["at"], 0.9);
}

TEST_F(HapticsTest, EventsAtTimeZeroPlayDuringTheCallWithControlsApplied) {
    ASSERT_TRUE(haptics.playPattern("splash", kHitAndRumble));
    // No time has passed yet: the three lines are the call, the hit and the rumble.
    ASSERT_EQ(trace.lines.size(), 3u);
    EXPECT_FALSE(trace.lines[0].contains("played")); // the call comes first
    // The control of 0.5 multiplies the intensity, 1.0 x 0.5 = 0.5, and leaves the sharpness at
    // 0.9.
    EXPECT_EQ(trace.lines[1], (json{{"call", "pattern"},
                                    {"pattern", "splash"},
                                    {"played", "transient"},
                                    {"at", 0.0},
                                    {"intensity", 0.5},
                                    {"sharpness", 0.9}}));
    // Here the same control gives 0.8 x 0.5 = 0.4. The duration is the event's own 0.6 s.
    EXPECT_EQ(trace.lines[2], (json{{"call", "pattern"},
                                    {"pattern", "splash"},
                                    {"played", "continuous"},
                                    {"at", 0.0},
                                    {"intensity", 0.4},
                                    {"sharpness", 0.2},
                                    {"duration", 0.6}}));
    // The rumble keeps the pattern alive until it ends.
    EXPECT_TRUE(haptics.patternPlaying("splash"));
    // 36 frames are 0.6 s, exactly the length of the rumble.
    frames(36);
    EXPECT_FALSE(haptics.patternPlaying("splash"));
}

TEST_F(HapticsTest, StopAllEndsPatternsAndTheContinuousPattern) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    haptics.playContinuous(0.5f, 0.5f, 5.0);
    frames(36); // 0.6 s: the first tap has played
    haptics.stopAll();
    EXPECT_FALSE(haptics.continuousPlaying());
    EXPECT_EQ(haptics.patternsPlaying(), 0u);
    // Something was playing this time, so the stop counts as a real one.
    EXPECT_FALSE(haptics.calls().back().ignored);
    // This takes the clock to 1.6 s, past the taps at 0.7 and 0.9. The count staying at 1 shows
    // that they were dropped, not just delayed.
    frames(60);
    EXPECT_EQ(trace.played().size(), 1u);
}

TEST_F(HapticsTest, StopContinuousLeavesPatternsPlaying) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    haptics.playContinuous(0.5f, 0.5f, 5.0);
    haptics.stopContinuous();
    EXPECT_FALSE(haptics.continuousPlaying());
    // One second of frames covers the last tap at 0.9 s, so all three must have played.
    frames(60);
    EXPECT_EQ(trace.played().size(), 3u);
}

TEST_F(HapticsTest, ContinuousStartsUpdatesAndEndsOnItsOwnClock) {
    haptics.playContinuous(0.5f, 0.2f, 1.0);
    EXPECT_TRUE(haptics.continuousPlaying());
    EXPECT_FLOAT_EQ(haptics.continuousIntensity(), 0.5f);
    haptics.updateContinuous(0.9f, 0.4f);
    EXPECT_FLOAT_EQ(haptics.continuousIntensity(), 0.9f);
    EXPECT_FLOAT_EQ(haptics.continuousSharpness(), 0.4f);
    EXPECT_FALSE(haptics.calls().back().ignored);

    frames(30);
    EXPECT_TRUE(haptics.continuousPlaying());
    // The update above did not restart the clock: half of the original second is left after 30
    // frames.
    EXPECT_NEAR(haptics.continuousRemaining(), 0.5, 1e-9);
    frames(30); // exactly 1 s of frames
    EXPECT_FALSE(haptics.continuousPlaying());

    // Once it has ended, an update or a stop changes nothing.
    haptics.updateContinuous(0.1f, 0.1f);
    EXPECT_TRUE(haptics.calls().back().ignored);
    // The last values stay readable after the end, and the late update must not overwrite them
    // with 0.1.
    EXPECT_FLOAT_EQ(haptics.continuousIntensity(), 0.9f);
    haptics.stopContinuous();
    EXPECT_TRUE(haptics.calls().back().ignored);
}

TEST_F(HapticsTest, NewContinuousReplacesThePlayingOne) {
    haptics.playContinuous(0.5f, 0.2f, 1.0);
    // 0.75 s in, the first one has 0.25 s left.
    frames(45);
    haptics.playContinuous(0.3f, 0.6f, 1.0);
    EXPECT_DOUBLE_EQ(haptics.continuousRemaining(), 1.0);
    EXPECT_FLOAT_EQ(haptics.continuousSharpness(), 0.6f);
    // Another 0.5 s goes well past the point where the first would have ended, so its old end time
    // must not cut off the replacement.
    frames(30);
    EXPECT_TRUE(haptics.continuousPlaying());
}

TEST_F(HapticsTest, TransientPatternPlaysAtOnceWithoutStayingOnTheTimeline) {
    haptics.playTransientPattern(0.5f, 0.25f);
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0],
              (json{{"call", "pattern"}, {"pattern", "transient"}, {"intensity", 0.5}, {"sharpness", 0.25}}));
    EXPECT_EQ(trace.lines[1], (json{{"call", "pattern"},
                                    {"pattern", "transient"},
                                    {"played", "transient"},
                                    {"at", 0.0},
                                    {"intensity", 0.5},
                                    {"sharpness", 0.25}}));
    // Its only event was played inside the call, so nothing is left for later frames to advance.
    EXPECT_EQ(haptics.patternsPlaying(), 0u);
}

TEST_F(HapticsTest, AndroidIgnoresCoreHapticsButPlaysPresetsAndTransients) {
    haptics.setPlatform(HapticsPlatform::Android);
    haptics.playPreset(HapticPreset::Selection);
    haptics.flushPreset();
    haptics.playTransient(0.7f, 1.0f);
    EXPECT_FALSE(haptics.playPattern("stars", kThreeTaps));
    haptics.playTransientPattern(1.0f, 0.0f);
    haptics.playContinuous(0.5f, 0.5f, 1.0);
    haptics.updateContinuous(0.5f, 0.5f);

    EXPECT_FALSE(haptics.continuousPlaying());
    EXPECT_EQ(haptics.patternsPlaying(), 0u);
    // Runs past every tap of the pattern, to show that the refused calls left nothing queued.
    frames(60);
    EXPECT_TRUE(trace.played().empty());
    ASSERT_EQ(trace.lines.size(), 6u);
    EXPECT_FALSE(trace.lines[0].contains("ignored"));
    EXPECT_FALSE(trace.lines[1].contains("ignored"));
    for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(trace.lines[i].value("ignored", false), true) << trace.lines[i];
}

TEST_F(HapticsTest, BadPatternIsRefusedEverywhereAndLeavesPlayingOnesAlone) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    // Android would ignore even a good pattern, but a bad one is still reported as refused with an
    // error, so mistakes in the data show up on either platform.
    for (HapticsPlatform p : {HapticsPlatform::Ios, HapticsPlatform::Android}) {
        haptics.setPlatform(p);
        // Cleared each round so that the counts below belong to one platform.
        log.clear();
        EXPECT_FALSE(haptics.playPattern("broken", R"({"Pattern": [{"Event": {"Time": -1}}]})"));
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, "'broken' refused"), 1);
        EXPECT_EQ(trace.lines.back(), (json{{"call", "pattern"}, {"pattern", "broken"}, {"refused", true}}));
    }
    // Started on Desktop, it has outlived two platform changes as well as two refusals.
    EXPECT_TRUE(haptics.patternPlaying("stars"));
    EXPECT_FALSE(haptics.patternPlaying("broken"));
}

TEST_F(HapticsTest, OutOfRangeValuesAreHeldAndNonNumbersWarned) {
    // Values are held to 0..1 without a message: 1.5 becomes 1 and -2 becomes 0.
    haptics.playTransient(1.5f, -2.0f);
    EXPECT_FLOAT_EQ(haptics.calls().back().intensity, 1.0f);
    EXPECT_FLOAT_EQ(haptics.calls().back().sharpness, 0.0f);
    EXPECT_EQ(log.lines().size(), 0u);

    // NaN cannot be held to a range, so it becomes 0 and leaves a warning.
    haptics.playTransient(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    EXPECT_FLOAT_EQ(haptics.calls().back().intensity, 0.0f);
    EXPECT_EQ(log.count(LogLevel::Warning, "transient intensity is not a number"), 1);
    EXPECT_EQ(trace.lines.back()["intensity"], 0.0);

    haptics.playContinuous(0.5f, 0.5f, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(haptics.continuousPlaying());
    EXPECT_TRUE(haptics.calls().back().ignored);
    haptics.playContinuous(0.5f, 0.5f, -1.0);
    EXPECT_FALSE(haptics.continuousPlaying());
    // The NaN intensity accounts for one of these, so the two bad durations can add only one
    // between them.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
}

TEST_F(HapticsTest, NonePresetAndBadPresetValuesPlayNothing) {
    haptics.playPreset(HapticPreset::None);
    // The line is there without a flush or a frame: a preset that plays nothing does not wait for
    // the frame to end.
    EXPECT_EQ(trace.lines.back(), (json{{"call", "preset"}, {"preset", "none"}, {"ignored", true}}));
    haptics.playPreset(static_cast<HapticPreset>(42));
    EXPECT_EQ(trace.lines.back(), (json{{"call", "preset"}, {"preset", "unknown"}, {"ignored", true}}));
    EXPECT_EQ(log.count(LogLevel::Warning, "preset value 42"), 1);
}

// Taps of one frame are felt as one, the strongest; the trace still shows every
// request, the others marked merged, each as soon as it is known to lose.
TEST_F(HapticsTest, PresetsOfOneFrameReachTheDeviceAsTheStrongest) {
    struct Case {
        const char* what;
        std::vector<HapticPreset> asked;
        HapticPreset sent;
    };
    using P = HapticPreset;
    const Case cases[] = {
        {"one", {P::LightImpact}, P::LightImpact},
        {"stronger later", {P::LightImpact, P::RigidImpact, P::LightImpact}, P::RigidImpact},
        {"stronger first", {P::HeavyImpact, P::LightImpact, P::Selection}, P::HeavyImpact},
        {"a notification over impacts", {P::HeavyImpact, P::Success, P::MediumImpact}, P::Success},
        {"none takes no part", {P::None, P::SoftImpact, P::None}, P::SoftImpact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one haptics object, so both views are emptied before each.
        trace.lines.clear();
        haptics.clearCalls();
        for (P p : c.asked) haptics.playPreset(p);
        frames(1);
        ASSERT_EQ(trace.lines.size(), c.asked.size());
        int sent = 0;
        // Lines are searched, not indexed, because a loser is written before the winner. For
        // light, rigid, light the trace ends with rigid, while the record keeps the order asked.
        for (const auto& l : trace.lines) {
            if (l.value("merged", false) || l.value("ignored", false)) continue;
            ++sent;
            EXPECT_EQ(l["preset"], hapticPresetName(c.sent));
        }
        EXPECT_EQ(sent, 1);
        // The record has every request, in the order asked, the same one sent.
        ASSERT_EQ(haptics.calls().size(), c.asked.size());
        int recordedSent = 0;
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            const HapticCall& call = haptics.calls()[i];
            EXPECT_EQ(call.preset, c.asked[i]);
            if (call.merged || call.ignored) continue;
            ++recordedSent;
            EXPECT_EQ(call.preset, c.sent);
        }
        EXPECT_EQ(recordedSent, 1);
    }
    // Equals: the first asked is the one sent, and the next frame starts afresh.
    trace.lines.clear();
    haptics.playPreset(P::LightImpact);
    haptics.playPreset(P::LightImpact);
    // Only the second tap has been written, as merged; the first is still held until its frame
    // ends.
    EXPECT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].value("merged", false), true);
    frames(1);
    haptics.playPreset(P::Selection);
    frames(1);
    // In order: the merged tap, the first tap sent at the end of its frame, and the selection,
    // which was alone in its own frame.
    ASSERT_EQ(trace.lines.size(), 3u);
    EXPECT_FALSE(trace.lines[1].contains("merged"));
    EXPECT_EQ(trace.lines[2], (json{{"call", "preset"}, {"preset", "selection"}}));
}

TEST_F(HapticsTest, TimelineIgnoresBadSteps) {
    ASSERT_TRUE(haptics.playPattern("stars", kThreeTaps));
    haptics.advance(-5.0);
    haptics.advance(std::numeric_limits<double>::quiet_NaN());
    // If either bad step had reached the clock it would be negative or NaN, and the 0.5 s step
    // below would not arrive at the first tap.
    EXPECT_DOUBLE_EQ(haptics.clock(), 0.0);
    haptics.advance(0.5);
    EXPECT_EQ(trace.played().size(), 1u);
}

TEST_F(HapticsTest, RecordStaysBoundedAndKeepsTheLatestCalls) {
    const int total = int(Haptics::kMaxRecordedCalls) * 3 + 7;
    for (int i = 0; i < total; ++i) {
        // Cycling through nine values lets a preset show which call it came from, up to a multiple
        // of nine.
        haptics.playPreset(static_cast<HapticPreset>(i % 9));
        // Ends the frame after each request so that no two presets are merged.
        haptics.flushPreset();
    }
    EXPECT_LE(haptics.calls().size(), Haptics::kMaxRecordedCalls);
    EXPECT_EQ(haptics.calls().size() + haptics.droppedCalls(), std::size_t(total));
    EXPECT_EQ(haptics.calls().back().preset, static_cast<HapticPreset>((total - 1) % 9));
    // The oldest calls are dropped first, so with d calls dropped the front of the record is call
    // number d.
    EXPECT_EQ(haptics.calls().front().preset, static_cast<HapticPreset>(int(haptics.droppedCalls()) % 9));
    haptics.clearCalls();
    EXPECT_TRUE(haptics.calls().empty());
}

TEST_F(HapticsTest, TooManyPatternsAtOnceEndsTheOldest) {
    // The <= starts one pattern more than the limit allows.
    for (std::size_t i = 0; i <= HapticTimeline::kMaxPlaying; ++i)
        ASSERT_TRUE(haptics.playPattern("p" + std::to_string(i), kThreeTaps));
    EXPECT_EQ(haptics.patternsPlaying(), HapticTimeline::kMaxPlaying);
    EXPECT_FALSE(haptics.patternPlaying("p0"));
    EXPECT_TRUE(haptics.patternPlaying("p1"));
    // The name p32 ties this check to a limit of 32 (p0 to p32 are 33 patterns), so changing
    // kMaxPlaying means changing this text too.
    EXPECT_EQ(log.count(LogLevel::Warning, "the oldest was ended to start 'p32'"), 1);
}

TEST_F(HapticsTest, ParsedPatternPlaysLikeItsText) {
    auto parsed = parseAhap("stars", kThreeTaps);
    ASSERT_TRUE(parsed.has_value());
    // The parsed pattern is moved in, so it should not be read again after this line.
    ASSERT_TRUE(haptics.playPattern("stars", std::move(*parsed)));
    haptics.advance(1.0);
    EXPECT_EQ(trace.played().size(), 3u);
}

} // namespace
} // namespace sb
