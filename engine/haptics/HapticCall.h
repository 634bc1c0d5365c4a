// One entry of the haptics library's record: a call that reached it, or an
// event of a playing pattern whose time came. Mirrors the "haptic" trace line.
#pragma once

#include "engine/haptics/AhapPattern.h"
#include "engine/haptics/HapticPreset.h"

#include <string>

namespace sb {

enum class HapticCallKind {
    Preset,           // playPreset
    Transient,        // playTransient
    Pattern,          // playPattern
    TransientPattern, // playTransientPattern
    PatternEvent,     // a pattern's event played on the timeline
    ContinuousStart,  // playContinuous
    ContinuousUpdate, // updateContinuous
    StopContinuous,   // stopContinuous
    StopAll,          // stopAll
};

// The trace's "call" value: "preset", "transient", "pattern" (also for the
// transient pattern and for played events), "continuous_start",
// "continuous_update" or "stop".
const char* hapticCallName(HapticCallKind kind);

struct HapticCall {
    HapticCallKind kind = HapticCallKind::Preset;
    double time = 0;                          // library clock when it happened, seconds
    HapticPreset preset = HapticPreset::None; // Preset
    float intensity = 0;                      // Transient, TransientPattern, PatternEvent, Continuous*
    float sharpness = 0;                      // same
    double duration = 0;                      // Pattern (its length), ContinuousStart, continuous PatternEvent
    std::string pattern;                      // Pattern, TransientPattern ("transient"), PatternEvent
    AhapEventType eventType = AhapEventType::Transient; // PatternEvent
    double at = 0;                                      // PatternEvent: its time within the pattern
    bool ignored = false;                               // the call changed nothing that plays
    bool refused = false;                               // Pattern: the text was refused, nothing plays
    bool merged = false; // Preset: a stronger (or earlier equal) preset of the same frame was sent instead
};

} // namespace sb
