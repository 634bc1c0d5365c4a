/*
 * Checks the path from haptic patterns and calls down to a plain vibration motor. AHAP JSON is
 * parsed, lowered to parallel lists of segment lengths and amplitudes, then reduced to on/off
 * timings for motors that cannot vary strength. Preset pulse lengths are checked on their own, and
 * the last test drives a Haptics object with a recording callback as its motor, comparing
 * everything the callback received with the expected list.
 */
#include "engine/haptics/MotorWaveform.h"

#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sb {
namespace {

TEST(MotorWaveform, TransientsPulseAndContinuousEventsFollowTheIntensityControl) {
    std::optional<AhapPattern> p = parseAhap("t", R"({"Pattern": [
        {"Event": {"Time": 0.05, "EventType": "HapticContinuous", "EventDuration": 0.1,
                   "EventParameters": [{"ParameterID": "HapticIntensity", "ParameterValue": 1.0}]}},
        {"Parameter": {"ParameterID": "HapticIntensityControl", "Time": 0.1, "ParameterValue": 0.5}},
        {"Event": {"Time": 0.3, "EventType": "HapticTransient",
                   "EventParameters": [{"ParameterID": "HapticIntensity", "ParameterValue": 0.4}]}}]})");
    // Must stop the test here on a parse failure, since the next line dereferences the optional.
    ASSERT_TRUE(p);
    MotorWaveform w = lowerToMotor(*p);
    // Segments are cut wherever the level changes: silence to 50 ms, full strength to 100, half
    // strength to 150 once the control applies, silence to 300, then a 20 ms tap. Amplitudes run
    // from 0 to 255, so 0.5 gives 127.5, rounded to 128, and 0.2 gives 51.
    EXPECT_EQ(w.timingsMs, (std::vector<int>{50, 50, 50, 150, 20}));
    // The control still halves the transient: 0.4 plays at 0.2.
    EXPECT_EQ(w.amplitudes, (std::vector<int>{0, 255, 128, 0, 51}));
    // A motor without amplitude control: the two loud segments are one pulse,
    // the silence before the first pulse is not waited for.
    EXPECT_EQ(onOffPattern(w), (std::vector<int>{100, 150, 20}));
}

TEST(MotorWaveform, OnOffPatternsStartWithAPulseAndEndWithOne) {
    struct Case {
        const char* name;
        MotorWaveform in;
        std::vector<int> out;
    };
    // On/off output alternates pulse and pause, beginning with a pulse, so neighbouring segments
    // of the same kind must merge. In the fourth row the silent 20 and 30 become one pause of 50;
    // in the fifth, a silent segment of length 0 does not split the pulse, giving 10 + 10 = 20.
    const Case cases[] = {
        {"nothing felt", {{100, 50}, {0, 0}}, {}},
        {"empty", {{}, {}}, {}},
        {"trailing silence dropped", {{30, 70}, {200, 0}}, {30}},
        {"silences between pulses add up", {{10, 20, 30, 40}, {9, 0, 0, 1}}, {10, 50, 40}},
        {"zero-length segments change nothing", {{10, 0, 10}, {5, 0, 5}}, {20}},
        {"timings without an amplitude are not played", {{10, 20, 30}, {5}}, {10}},
    };
    for (const Case& c : cases) EXPECT_EQ(onOffPattern(c.in), c.out) << c.name;
}

TEST(MotorWaveform, PresetsAreShortPulsesThatGrowWithTheirStrength) {
    EXPECT_EQ(presetPulseMs(HapticPreset::None), 0);
    // A value outside the enumerators yields no pulse, just like None.
    EXPECT_EQ(presetPulseMs(static_cast<HapticPreset>(42)), 0);
    EXPECT_LT(presetPulseMs(HapticPreset::Selection), presetPulseMs(HapticPreset::LightImpact));
    EXPECT_LT(presetPulseMs(HapticPreset::LightImpact), presetPulseMs(HapticPreset::MediumImpact));
    EXPECT_LT(presetPulseMs(HapticPreset::MediumImpact), presetPulseMs(HapticPreset::HeavyImpact));
    for (int v = 0; v < kHapticPresetCount; ++v) {
        if (v == int(HapticPreset::None)) continue;
        int ms = presetPulseMs(static_cast<HapticPreset>(v));
        EXPECT_GT(ms, 0) << v;
        EXPECT_LE(ms, 50) << v; // a pulse, not a buzz
    }
}

// What reaches the device's motor for each call, and that calls playing
// nothing never do.
TEST(HapticsMotor, EveryCallThatPlaysReachesTheMotorOnce) {
    Log::setEcho(false);
    constexpr const char* kTwoTaps = R"({"Pattern": [
        {"Event": {"Time": 0.0, "EventType": "HapticTransient"}},
        {"Event": {"Time": 0.1, "EventType": "HapticTransient"}}]})";
    struct Case {
        const char* name;
        void (*call)(Haptics&);
        // One inner list per call to the motor, in order. An empty inner list is a call that stops
        // the motor, unlike an empty outer list, which means the motor was never called.
        std::vector<std::vector<int>> motor;
        HapticsPlatform platform = HapticsPlatform::Desktop;
    };
    const Case cases[] = {
        {"a preset", [](Haptics& h) { h.playPreset(HapticPreset::HeavyImpact); }, {{35}}},
        {"the none preset", [](Haptics& h) { h.playPreset(HapticPreset::None); }, {}},
        {"a transient", [](Haptics& h) { h.playTransient(0.5f, 0.5f); }, {{20}}},
        {"a transient of no intensity", [](Haptics& h) { h.playTransient(0, 1); }, {}},
        {"a transient pattern", [](Haptics& h) { h.playTransientPattern(1, 1); }, {{20}}},
        {"a pattern, lowered whole at its start", [](Haptics& h) { h.playPattern("two", kTwoTaps); }, {{20, 80, 20}}},
        {"a refused pattern", [](Haptics& h) { h.playPattern("bad", "{"); }, {}},
        {"a pattern on Android", [](Haptics& h) { h.playPattern("two", kTwoTaps); }, {}, HapticsPlatform::Android},
        {"a continuous pattern", [](Haptics& h) { h.playContinuous(0.5f, 0.5f, 1.5); }, {{1500}}},
        {"a continuous pattern of no length", [](Haptics& h) { h.playContinuous(1, 1, 0); }, {}},
        {"a stop with something playing",
         [](Haptics& h) {
             h.playContinuous(1, 1, 1);
             h.stopAll();
         },
         {{1000}, {}}},
        {"a stop with nothing playing", [](Haptics& h) { h.stopContinuous(); }, {}},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so nothing still playing from one case can affect the next.
        Haptics haptics(c.platform);
        std::vector<std::vector<int>> felt;
        haptics.setMotor([&](const std::vector<int>& ms) { felt.push_back(ms); });
        c.call(haptics);
        // The pattern's later events play on the timeline without reaching the motor again.
        for (int i = 0; i < 60; ++i) haptics.advance(1.0 / 60.0);
        // Comparing the whole list also catches extra calls: the frames above cover one second,
        // well past the second tap at 0.1 s.
        EXPECT_EQ(felt, c.motor) << c.name;
    }
}

} // namespace
} // namespace sb
