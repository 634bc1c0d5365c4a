/*
 * Converts presets to and from trace names and scene-data numbers, all through one name table
 * indexed by the enum's value.
 */
#include "engine/haptics/HapticPreset.h"

namespace sb {

namespace {
// The order must follow the enum's numbers, since the value is the index: 4 gives "light_impact".
constexpr const char* kNames[kHapticPresetCount] = {
    "selection",     "success",      "warning",      "failure",     "light_impact",
    "medium_impact", "heavy_impact", "rigid_impact", "soft_impact", "none",
};
} // namespace

const char* hapticPresetName(HapticPreset preset) {
    int value = static_cast<int>(preset);
    // A cast can hold any int, so the range is checked before indexing.
    if (value < 0 || value >= kHapticPresetCount) return "unknown";
    return kNames[value];
}

bool hapticPresetFromValue(int value, HapticPreset& out) {
    if (value < 0 || value >= kHapticPresetCount) return false;
    out = static_cast<HapticPreset>(value);
    return true;
}

bool hapticPresetFromName(std::string_view name, HapticPreset& out) {
    for (int i = 0; i < kHapticPresetCount; ++i) {
        if (name == kNames[i]) {
            out = static_cast<HapticPreset>(i);
            return true;
        }
    }
    return false;
}

} // namespace sb
