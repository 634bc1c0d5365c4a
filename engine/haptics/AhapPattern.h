// A haptic pattern in Apple's AHAP format (JSON), parsed and checked.
//
// What is kept: haptic transient and continuous events with their intensity and
// sharpness, and the intensity and sharpness controls (dynamic parameters and
// parameter curves) that shape them over time. What is accepted but not played:
// audio events, audio controls and the envelope parameters (attack, decay,
// release, sustained). They are checked like the rest and counted in
// `ignoredEntries`, so a pattern written for a phone still loads here.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class AhapEventType { Transient, Continuous };

// "transient" or "continuous".
const char* ahapEventTypeName(AhapEventType type);

struct AhapEvent {
    double time = 0; // seconds from the pattern's start
    AhapEventType type = AhapEventType::Transient;
    double duration = 0;    // seconds; continuous events only, > 0
    float intensity = 1.0f; // HapticIntensity, 0..1; 1 when not given
    float sharpness = 0.5f; // HapticSharpness, 0..1; 0.5 when not given
};

// The two controls that change how the events feel.
enum class AhapControl {
    Intensity, // HapticIntensityControl: multiplies event intensity, 0..1
    Sharpness, // HapticSharpnessControl: added to event sharpness, -1..1
};

struct AhapControlPoint {
    double time = 0; // seconds from the curve's start, not decreasing
    float value = 0;
};

// A control that moves linearly between points from `time` on and holds its
// last value after the last point (its first value before the first point).
struct AhapCurve {
    AhapControl control = AhapControl::Intensity;
    double time = 0;
    std::vector<AhapControlPoint> points; // at least one
};

// A control set to one value from `time` on.
struct AhapParameter {
    AhapControl control = AhapControl::Intensity;
    double time = 0;
    float value = 0;
};

struct AhapPattern {
    double version = 1.0;
    std::vector<AhapEvent> events;         // sorted by time, file order kept on ties
    std::vector<AhapCurve> curves;         // sorted by start time
    std::vector<AhapParameter> parameters; // sorted by time
    int ignoredEntries = 0;

    // Time of the last thing that happens: the end of the last continuous
    // event, the last transient or the last control change. 0 for an empty pattern.
    double duration() const;

    // The control in force at `time`: the one of that kind started last at or
    // before `time`. With none, intensity scale 1 and sharpness offset 0.
    float intensityScaleAt(double time) const;
    float sharpnessOffsetAt(double time) const;

    // The event's intensity and sharpness with the controls at its own time
    // applied, held within 0..1.
    float playedIntensity(const AhapEvent& event) const;
    float playedSharpness(const AhapEvent& event) const;
};

// Limits that keep a bad file from costing more than a pattern ever needs.
struct AhapLimits {
    static constexpr std::size_t kMaxTextBytes = 1024 * 1024;
    static constexpr std::size_t kMaxEntries = 10000;    // items of "Pattern"
    static constexpr std::size_t kMaxCurvePoints = 1024; // per curve
    static constexpr int kMaxDepth = 16;                 // JSON nesting
    static constexpr double kMaxSeconds = 60.0;          // any time or end time
    static constexpr double kMaxEventSeconds = 30.0;     // one continuous event
};

// Parses and checks an AHAP text. On success returns the pattern. On refusal
// logs exactly one error line through Log::error naming `name` and the reason,
// stores the reason in `error` when given, and returns nothing. Never throws.
std::optional<AhapPattern> parseAhap(std::string_view name, std::string_view text, std::string* error = nullptr);

// The same for a document already parsed (a pattern embedded in scene data).
// A separate name, since a JSON value converts from text.
std::optional<AhapPattern> parseAhapDocument(std::string_view name, const nlohmann::json& doc,
                                             std::string* error = nullptr);

} // namespace sb
