// Haptics for a phone that has only a vibration motor: an AHAP pattern lowered
// to a motor waveform, and what a motor that only turns on and off (the
// browser's navigator.vibrate) plays of it and of a preset.
#pragma once

#include "engine/haptics/AhapPattern.h"
#include "engine/haptics/HapticPreset.h"

#include <vector>

namespace sb {

// Alternating segments of `timingsMs` each played at `amplitudes` (0 off,
// 1..255), as a vibration waveform takes them.
struct MotorWaveform {
    std::vector<int> timingsMs;
    std::vector<int> amplitudes;
};

// Transients become a short pulse at their played intensity, continuous events
// a hold that follows the intensity control; where events overlap the stronger wins.
MotorWaveform lowerToMotor(const AhapPattern& pattern);

// The waveform for a motor without amplitude control: on for every segment
// that is not silent, off for the silent ones, as alternating milliseconds
// starting with "on" (navigator.vibrate's pattern). Leading and trailing
// silence is dropped; empty when nothing is felt.
std::vector<int> onOffPattern(const MotorWaveform& waveform);

// A preset as one short pulse, longer for the stronger ones; 0 for "none" or a
// value that is not a preset.
int presetPulseMs(HapticPreset preset);

} // namespace sb
