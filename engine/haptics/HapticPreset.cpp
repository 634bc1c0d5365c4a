/*
 * Converts presets between enum, stored number and trace name, and ranks them by strength. One
 * name table serves both directions, so hapticPresetFromName() undoes hapticPresetName() for every
 * preset.
 */
#include "engine/haptics/HapticPreset.h"

namespace sb {

namespace {
// Indexed by enum value, so the order must match the enum: index 4 is LightImpact, "light_impact".
constexpr const char* kNames[kHapticPresetCount] = {
    "selection",     "success",      "warning",      "failure",     "light_impact",
    "medium_impact", "heavy_impact", "rigid_impact", "soft_impact", "none",
};
} // namespace

const char* hapticPresetName(HapticPreset preset) {
    int value = static_cast<int>(preset);
    if (value < 0 || value >= kHapticPresetCount) return "unknown";
    return kNames[value];
}

bool hapticPresetFromValue(int value, HapticPreset& out) {
    if (value < 0 || value >= kHapticPresetCount) return false;
    out = static_cast<HapticPreset>(value);
    return true;
}

// The match is exact, case included; on failure `out` keeps its old value.
bool hapticPresetFromName(std::string_view name, HapticPreset& out) {
    for (int i = 0; i < kHapticPresetCount; ++i) {
        if (name == kNames[i]) {
            out = static_cast<HapticPreset>(i);
            return true;
        }
    }
    return false;
}

// Ranks follow feel, not enum values: RigidImpact is 7 in the enum but ranks 4, below MediumImpact
// at 5.
int hapticPresetStrength(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection:
        return 1;
    case HapticPreset::SoftImpact:
        return 2;
    case HapticPreset::LightImpact:
        return 3;
    case HapticPreset::RigidImpact:
        return 4;
    case HapticPreset::MediumImpact:
        return 5;
    case HapticPreset::HeavyImpact:
        return 6;
    case HapticPreset::Success:
        return 7;
    case HapticPreset::Warning:
        return 8;
    case HapticPreset::Failure:
        return 9;
    case HapticPreset::None:
        break;
    }
    return 0;
}

} // namespace sb
