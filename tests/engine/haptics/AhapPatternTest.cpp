/*
 * Feeds haptic patterns written as AHAP JSON to the parser and checks what comes out. A good
 * pattern is parsed first, then asked for its events, its duration and the control values at given
 * times. Much of the bad text is made by small builders that wrap one faulty fragment in an
 * otherwise good pattern. Such text must give no pattern and one logged error with the reason. The
 * limits on text size and entry count have tests of their own, and the last ones cover a document
 * built in memory and a pattern without a name.
 */
#include "engine/haptics/AhapPattern.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace sb {
namespace {

// The test framework makes a new fixture object for each test, so the log counts below cover one
// test alone. Turning the echo off keeps the expected errors out of the test output.
class AhapPatternTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

// Events written out of order, defaults left out, an audio event, both kinds
// of control and an envelope control that loads but does not play.
constexpr const char* kMixed = R"({
  "Version": 1.0,
  "Metadata": { "Project": "test" },
  "Pattern": [
    { "Event": { "Time": 0.4, "EventType": "HapticContinuous", "EventDuration": 0.5,
                 "EventParameters": [ { "ParameterID": "HapticIntensity", "ParameterValue": 0.6 },
                                      { "ParameterID": "HapticSharpness", "ParameterValue": 0.2 },
                                      { "ParameterID": "DecayTime", "ParameterValue": 0.3 } ] } },
    { "Event": { "Time": 0.1, "EventType": "HapticTransient" } },
    { "Event": { "Time": 0.2, "EventType": "AudioCustom", "EventWaveformPath": "pop.wav" } },
    { "ParameterCurve": { "ParameterID": "HapticIntensityControl", "Time": 0.4,
                          "ParameterCurveControlPoints": [ { "Time": 0.0, "ParameterValue": 1.0 },
                                                           { "Time": 0.4, "ParameterValue": 0.2 } ] } },
    { "Parameter": { "ParameterID": "HapticSharpnessControl", "Time": 0.3, "ParameterValue": 0.7 } },
    { "Parameter": { "ParameterID": "HapticAttackTimeControl", "Time": 0.0, "ParameterValue": -0.5 } }
  ]
})";

TEST_F(AhapPatternTest, ReadsEventsControlsAndDefaults) {
    // A marker text instead of an empty string shows that a successful parse leaves the caller's
    // error string alone.
    std::string error = "untouched";
    auto p = parseAhap("mixed", kMixed, &error);
    ASSERT_TRUE(p.has_value()) << error;
    // Entries that are skipped, such as the audio event, are counted but not logged.
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(error, "untouched");

    ASSERT_EQ(p->events.size(), 2u);
    // Sorted by time, whatever the file order.
    EXPECT_EQ(p->events[0].type, AhapEventType::Transient);
    EXPECT_DOUBLE_EQ(p->events[0].time, 0.1);
    // The transient event gives no parameters, so these are the defaults: full intensity and
    // middle sharpness.
    EXPECT_FLOAT_EQ(p->events[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(p->events[0].sharpness, 0.5f);
    EXPECT_EQ(p->events[1].type, AhapEventType::Continuous);
    EXPECT_DOUBLE_EQ(p->events[1].duration, 0.5);
    EXPECT_FLOAT_EQ(p->events[1].intensity, 0.6f);
    EXPECT_FLOAT_EQ(p->events[1].sharpness, 0.2f);

    ASSERT_EQ(p->curves.size(), 1u);
    EXPECT_EQ(p->curves[0].points.size(), 2u);
    ASSERT_EQ(p->parameters.size(), 1u);
    EXPECT_EQ(p->parameters[0].control, AhapControl::Sharpness);
    // The DecayTime parameter inside the continuous event loads too, but is not counted, as the
    // count is of whole Pattern entries.
    EXPECT_EQ(p->ignoredEntries, 2); // the audio event and the attack control
    // The curve ends at 0.8, the continuous event at 0.9.
    EXPECT_DOUBLE_EQ(p->duration(), 0.9);
}

TEST_F(AhapPatternTest, ControlsShapeWhatPlays) {
    // Intensity controls multiply the event's value and sharpness controls add to it, so the
    // neutral values are 1 and 0.
    auto p = parseAhap("mixed", kMixed);
    ASSERT_TRUE(p.has_value());
    // Before any control: neutral.
    EXPECT_FLOAT_EQ(p->intensityScaleAt(0.2), 1.0f);
    EXPECT_FLOAT_EQ(p->sharpnessOffsetAt(0.2), 0.0f);
    // The curve runs linearly from 1.0 at 0.4 to 0.2 at 0.8, then holds.
    EXPECT_FLOAT_EQ(p->intensityScaleAt(0.4), 1.0f);
    // Point times count from the curve's own Time of 0.4, so 0.6 is halfway to the second point:
    // 1.0 + 0.5 x (0.2 - 1.0) = 0.6.
    EXPECT_NEAR(p->intensityScaleAt(0.6), 0.6f, 1e-6);
    EXPECT_NEAR(p->intensityScaleAt(5.0), 0.2f, 1e-6);
    // The dynamic parameter sets the sharpness offset from 0.3 on.
    EXPECT_FLOAT_EQ(p->sharpnessOffsetAt(0.3), 0.7f);
    // Played values: 0.6 x 1.0, and 0.2 + 0.7 sharpness.
    EXPECT_FLOAT_EQ(p->playedIntensity(p->events[1]), 0.6f);
    EXPECT_NEAR(p->playedSharpness(p->events[1]), 0.9f, 1e-6);
}

TEST_F(AhapPatternTest, PlayedValuesStayWithinUnitRange) {
    auto p = parseAhap("clamp", R"({"Pattern": [
      { "Event": { "Time": 0.5, "EventType": "HapticTransient",
                   "EventParameters": [ { "ParameterID": "HapticSharpness", "ParameterValue": 0.8 } ] } },
      { "Event": { "Time": 1.0, "EventType": "HapticTransient",
                   "EventParameters": [ { "ParameterID": "HapticSharpness", "ParameterValue": 0.8 } ] } },
      { "Parameter": { "ParameterID": "HapticSharpnessControl", "Time": 0.0, "ParameterValue": 0.5 } },
      { "Parameter": { "ParameterID": "HapticSharpnessControl", "Time": 1.0, "ParameterValue": -1.0 } }
    ]})");
    ASSERT_TRUE(p.has_value());
    EXPECT_FLOAT_EQ(p->playedSharpness(p->events[0]), 1.0f); // 0.8 + 0.5 held at 1
    // The second control starts at the same moment as this event and already applies. It also
    // replaces the first one: adding both would give 0.8 + 0.5 - 1.0 = 0.3, not 0.
    EXPECT_FLOAT_EQ(p->playedSharpness(p->events[1]), 0.0f); // 0.8 - 1.0 held at 0
}

TEST_F(AhapPatternTest, LaterControlReplacesEarlierOne) {
    auto p = parseAhap("replace", R"({"Pattern": [
      { "ParameterCurve": { "ParameterID": "HapticIntensityControl", "Time": 0.0,
                            "ParameterCurveControlPoints": [ { "Time": 0.0, "ParameterValue": 0.0 },
                                                             { "Time": 1.0, "ParameterValue": 1.0 } ] } },
      { "Parameter": { "ParameterID": "HapticIntensityControl", "Time": 0.5, "ParameterValue": 0.9 } }
    ]})");
    ASSERT_TRUE(p.has_value());
    // Before 0.5 the curve alone counts, and a quarter of the way from 0 to 1 it gives 0.25.
    EXPECT_NEAR(p->intensityScaleAt(0.25), 0.25f, 1e-6);
    // The curve would give 0.75 here, but the parameter that starts at 0.5 has taken over,
    // although the curve runs on to 1.0.
    EXPECT_FLOAT_EQ(p->intensityScaleAt(0.75), 0.9f);
}

TEST_F(AhapPatternTest, EmptyPatternIsValidAndLastsNothing) {
    // The version is written as the integer 1 here and as 1.0 in the mixed pattern; both are
    // accepted.
    auto p = parseAhap("empty", R"({"Version": 1, "Pattern": []})");
    ASSERT_TRUE(p.has_value());
    EXPECT_TRUE(p->events.empty());
    EXPECT_DOUBLE_EQ(p->duration(), 0.0);
}

TEST_F(AhapPatternTest, BracketsInsideStringsDoNotCountAsNesting) {
    // Forty brackets would be far past the nesting limit of 16 if they counted.
    std::string brackets(40, '[');
    // The note starts with an escaped quote. A depth check that took it for the end of the string
    // would start counting the brackets after it.
    auto p = parseAhap("quoted", R"({"Metadata": {"Note": "\")" + brackets + R"("}, "Pattern": []})");
    EXPECT_TRUE(p.has_value());
    EXPECT_EQ(log.lines().size(), 0u);
}

// The text is an owned string because many cases are joined from fragments when the suite is set
// up, while label and reason point to literals.
struct BadCase {
    const char* label;
    std::string text;
    const char* reason; // part of the logged reason
};

// The test framework finds this function by its name and argument type when it prints a parameter.
// Showing only the label keeps long JSON out of the test output.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// The body becomes the first entry of Pattern, so reasons that give a path start with
// Pattern[0].Event.
std::string event(const std::string& body) { return R"({"Pattern": [ { "Event": )" + body + " } ]}"; }
// Time and type are valid here, which leaves the given parameters as the only possible cause of a
// refusal.
std::string transientWith(const std::string& params) {
    return event(R"({ "Time": 0, "EventType": "HapticTransient", "EventParameters": [)" + params + "] }");
}
// Wraps a whole entry, for cases where the kind of entry is itself wrong or is a control instead
// of an event.
std::string entry(const std::string& body) { return R"({"Pattern": [ )" + body + " ]}"; }

class AhapBadPatternTest : public AhapPatternTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AhapBadPatternTest, IsRefusedWithOneErrorLine) {
    const BadCase& c = GetParam();
    std::string error;
    auto p = parseAhap("bad_one", c.text, &error);
    EXPECT_FALSE(p.has_value());
    // Stops the test here if the count is wrong, since the next lines read the first log line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    const std::string& line = log.lines()[0].text;
    EXPECT_NE(line.find("'bad_one'"), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    // The caller's error string has to carry the reason too, so code that does not read the log
    // can still report it.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// Each case should break one rule only, or another check may refuse it first with a different
// reason. UnknownTopKey therefore keeps a valid Pattern beside the misspelled one.
// ContinuousEndsTooLate starts at 50 and lasts 20, both allowed by themselves, but ends at 70,
// past 60. TooDeep closes all its 20 brackets, so it is valid JSON and only its depth is wrong.
// Ranges depend on the control: intensity takes 0 to 1, sharpness -1 to 1. The label becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AhapBadPatternTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"Pattern\": [", "is not JSON"}, BadCase{"Empty", "", "is not JSON"},
        BadCase{"NanLiteral", event(R"({ "Time": NaN, "EventType": "HapticTransient" })"), "is not JSON"},
        BadCase{"NumberOverflow", event(R"({ "Time": 1e999, "EventType": "HapticTransient" })"), "overflow"},
        BadCase{"NotAnObject", "[1, 2]", "is not a JSON object"},
        BadCase{"MissingPattern", R"({"Version": 1.0})", "has no Pattern"},
        BadCase{"PatternNotArray", R"({"Pattern": {}})", "Pattern is not an array"},
        BadCase{"UnknownVersion", R"({"Version": 2, "Pattern": []})", "Version 2 is not supported"},
        BadCase{"UnknownTopKey", R"({"Patern": [], "Pattern": []})", "unknown key \"Patern\""},
        BadCase{"EntryNotObject", entry("3"), "Pattern[0] is not an object"},
        BadCase{"EntryTwoKinds", entry(R"({ "Event": {}, "Parameter": {} })"), "exactly one of"},
        BadCase{"EntryUnknownKind", entry(R"({ "Sound": {} })"), "unknown key \"Sound\""},
        BadCase{"MissingTime", event(R"({ "EventType": "HapticTransient" })"), "has no Time"},
        BadCase{"TimeNotNumber", event(R"({ "Time": "0.5", "EventType": "HapticTransient" })"), "Time is not a number"},
        BadCase{"NegativeTime", event(R"({ "Time": -0.1, "EventType": "HapticTransient" })"),
                "Pattern[0].Event.Time is negative"},
        BadCase{"TimeTooLate", event(R"({ "Time": 61, "EventType": "HapticTransient" })"), "is past 60"},
        BadCase{"MissingType", event(R"({ "Time": 0 })"), "has no EventType"},
        BadCase{"UnknownType", event(R"({ "Time": 0, "EventType": "HapticBuzz" })"),
                "\"HapticBuzz\" is not a known event type"},
        BadCase{"ContinuousNoDuration", event(R"({ "Time": 0, "EventType": "HapticContinuous" })"),
                "has no EventDuration"},
        BadCase{"ContinuousZeroDuration",
                event(R"({ "Time": 0, "EventType": "HapticContinuous", "EventDuration": 0 })"), "must be above 0"},
        BadCase{"ContinuousTooLong", event(R"({ "Time": 0, "EventType": "HapticContinuous", "EventDuration": 31 })"),
                "longer than 30"},
        BadCase{"ContinuousEndsTooLate",
                event(R"({ "Time": 50, "EventType": "HapticContinuous", "EventDuration": 20 })"), "ends past 60"},
        BadCase{"UnknownEventKey", event(R"({ "Time": 0, "EventType": "HapticTransient", "EventDurration": 1 })"),
                "unknown key \"EventDurration\""},
        BadCase{"IntensityAboveOne", transientWith(R"({"ParameterID": "HapticIntensity", "ParameterValue": 1.5})"),
                "1.5 is outside 0..1"},
        BadCase{"SharpnessBelowZero", transientWith(R"({"ParameterID": "HapticSharpness", "ParameterValue": -0.1})"),
                "is outside 0..1"},
        BadCase{"ValueNotNumber", transientWith(R"({"ParameterID": "HapticIntensity", "ParameterValue": null})"),
                "ParameterValue is not a number"},
        BadCase{"MisspelledParameter", transientWith(R"({"ParameterID": "HapticIntesity", "ParameterValue": 0.5})"),
                "\"HapticIntesity\" is not a haptic event parameter"},
        BadCase{"RepeatedParameter", transientWith(R"({"ParameterID": "HapticIntensity", "ParameterValue": 0.5},
                                 {"ParameterID": "HapticIntensity", "ParameterValue": 0.6})"),
                "repeats HapticIntensity"},
        BadCase{"ParametersNotArray", event(R"({ "Time": 0, "EventType": "HapticTransient", "EventParameters": {} })"),
                "EventParameters is not an array"},
        BadCase{"UnknownControl",
                entry(R"({ "Parameter": { "ParameterID": "HapticLoudness", "Time": 0, "ParameterValue": 1 } })"),
                "\"HapticLoudness\" is not a known control"},
        BadCase{"ParameterNoValue", entry(R"({ "Parameter": { "ParameterID": "HapticIntensityControl", "Time": 0 } })"),
                "has no ParameterValue"},
        BadCase{
            "ControlOutOfRange",
            entry(R"({ "Parameter": { "ParameterID": "HapticIntensityControl", "Time": 0, "ParameterValue": -0.5 } })"),
            "-0.5 is outside 0..1"},
        BadCase{"CurveNoPoints",
                entry(R"({ "ParameterCurve": { "ParameterID": "HapticIntensityControl", "Time": 0 } })"),
                "has no ParameterCurveControlPoints"},
        BadCase{"CurveEmptyPoints", entry(R"({ "ParameterCurve": { "ParameterID": "HapticIntensityControl", "Time": 0,
                           "ParameterCurveControlPoints": [] } })"),
                "ParameterCurveControlPoints is empty"},
        BadCase{"CurveGoesBack", entry(R"({ "ParameterCurve": { "ParameterID": "HapticIntensityControl", "Time": 0,
                           "ParameterCurveControlPoints": [ { "Time": 0.5, "ParameterValue": 1 },
                                                            { "Time": 0.2, "ParameterValue": 0 } ] } })"),
                "goes back before the previous point"},
        BadCase{"CurvePointOutOfRange",
                entry(R"({ "ParameterCurve": { "ParameterID": "HapticSharpnessControl", "Time": 0,
                           "ParameterCurveControlPoints": [ { "Time": 0, "ParameterValue": 1.5 } ] } })"),
                "is outside -1..1"},
        BadCase{"TooDeep", R"({"Pattern": [], "Metadata": )" + std::string(20, '[') + std::string(20, ']') + "}",
                "nested deeper than 16"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST_F(AhapPatternTest, TextOverOneMebibyteIsRefusedBeforeParsing) {
    // Valid JSON, but padded past the limit.
    std::string text = R"({"Pattern": []})" + std::string(AhapLimits::kMaxTextBytes, ' ');
    // Blanks after the closing brace are legal JSON, so only the size can be at fault. The 15
    // bytes of JSON come on top of padding as long as the limit.
    EXPECT_FALSE(parseAhap("huge", text).has_value());
    // The second argument limits the count to lines that contain this text, so an error for
    // another reason would not pass.
    EXPECT_EQ(log.count(LogLevel::Error, "more than 1048576"), 1);
}

// Builds a valid pattern with the given number of events, all at time 0, so that the count alone
// decides whether it loads.
std::string transients(std::size_t count) {
    std::string text = R"({"Pattern": [)";
    for (std::size_t i = 0; i < count; ++i) {
        // The comma goes before each event but the first, because JSON allows none after the last.
        if (i) text += ',';
        text += R"({"Event": {"Time": 0, "EventType": "HapticTransient"}})";
    }
    return text + "]}";
}

TEST_F(AhapPatternTest, EntryCountIsLimited) {
    auto atLimit = parseAhap("at_limit", transients(AhapLimits::kMaxEntries));
    ASSERT_TRUE(atLimit.has_value());
    // The limit itself is still allowed, and all events are kept. One more refuses the whole
    // pattern instead of cutting it short.
    EXPECT_EQ(atLimit->events.size(), AhapLimits::kMaxEntries);
    EXPECT_FALSE(parseAhap("over_limit", transients(AhapLimits::kMaxEntries + 1)).has_value());
    // One error in total, and the next line ties it to the second pattern, so the first one logged
    // none.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "'over_limit'"), 1);
}

TEST_F(AhapPatternTest, ParsedDocumentWithNonFiniteValuesIsRefused) {
    // Text cannot carry NaN, but a document built in code or scene data can.
    nlohmann::json doc =
        nlohmann::json::parse(transientWith(R"({"ParameterID": "HapticIntensity", "ParameterValue": 0.5})"));
    // Writes into the parsed document in place, which gets a NaN past the text parser.
    doc["Pattern"][0]["Event"]["EventParameters"][0]["ParameterValue"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(parseAhapDocument("nan_value", doc).has_value());
    // Puts a valid value back first, so that the infinite time is the only thing wrong in the
    // second attempt.
    doc["Pattern"][0]["Event"]["EventParameters"][0]["ParameterValue"] = 0.5;
    doc["Pattern"][0]["Event"]["Time"] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(parseAhapDocument("inf_time", doc).has_value());
    ASSERT_EQ(log.count(LogLevel::Error), 2);
    // The reason spells out the full path with its indexes, so the bad value can be found in a
    // long pattern.
    EXPECT_EQ(log.count(LogLevel::Error,
                        "'nan_value' refused: Pattern[0].Event.EventParameters[0].ParameterValue is not finite"),
              1);
    EXPECT_EQ(log.count(LogLevel::Error, "'inf_time' refused: Pattern[0].Event.Time is not finite"), 1);
}

TEST_F(AhapPatternTest, UnnamedPatternIsStillNamedInTheErrorLine) {
    // The text is bad as well, since the name is only seen when a pattern is refused.
    EXPECT_FALSE(parseAhap("", "nope").has_value());
    EXPECT_EQ(log.count(LogLevel::Error, "'(unnamed)' refused"), 1);
}

} // namespace
} // namespace sb
