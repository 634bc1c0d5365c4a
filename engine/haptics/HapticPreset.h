// The preset kinds of the haptics library. The numbers are the values scene
// data stores, so they never change.
#pragma once

#include <string_view>

namespace sb {

enum class HapticPreset {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

inline constexpr int kHapticPresetCount = 10;

// Trace name of a preset: "selection", "success", ..., "light_impact", ...,
// "none". A value outside the enum (a bad cast) gives "unknown".
const char* hapticPresetName(HapticPreset preset);

// Scene-data value to preset. Returns false and leaves `out` untouched when
// `value` is not one of 0..9.
bool hapticPresetFromValue(int value, HapticPreset& out);

// How strongly a preset is felt, for picking one of several asked for at once:
// selection < soft < light < rigid < medium < heavy < success < warning <
// failure (the notifications are several taps, felt over any single one);
// none and values outside the enum rank 0.
int hapticPresetStrength(HapticPreset preset);

// Trace name back to preset; false when the name is not one of the ten.
bool hapticPresetFromName(std::string_view name, HapticPreset& out);

} // namespace sb
