/*
 * Flattens a pattern into motor segments and reduces those to on-off times. lowerToMotor() samples
 * the pattern every 10 ms and joins equal neighbours; onOffPattern() then drops the amplitudes and
 * keeps only whether a segment is silent.
 */
#include "engine/haptics/MotorWaveform.h"

#include <algorithm>
#include <cmath>

namespace sb {

MotorWaveform lowerToMotor(const AhapPattern& p) {
    constexpr double kStep = 0.01;      // seconds: a motor cannot follow finer changes
    constexpr double kTransient = 0.02; // a tap is a 20 ms pulse
    double end = p.duration() + kTransient;
    MotorWaveform w;
    // The 1e-6 keeps rounding noise from adding a step: a duration of 0.1 s gives 0.12 / 0.01, 12
    // steps.
    int steps = int(std::ceil(end / kStep - 1e-6));
    // Looked up once, not once per step and event: a pattern may hold thousands of each.
    std::vector<float> played;
    played.reserve(p.events.size());
    // Continuous events get 0 as a placeholder so that played[k] lines up with events[k]; their
    // level is worked out per step.
    for (const AhapEvent& e : p.events) played.push_back(e.type == AhapEventType::Transient ? p.playedIntensity(e) : 0);
    for (int i = 0; i < steps; ++i) {
        double t = i * kStep;
        float level = 0;
        const float scale = p.intensityScaleAt(t);
        for (size_t k = 0; k < p.events.size(); ++k) {
            const AhapEvent& e = p.events[k];
            // Start included, end excluded, with slack for rounding. A tap at 0.05 s covers the
            // samples 0.05 and 0.06, so 20 ms.
            if (e.type == AhapEventType::Transient && t > e.time - 1e-6 && t < e.time + kTransient - 1e-6)
                level = std::max(level, played[k]);
            if (e.type == AhapEventType::Continuous && t > e.time - 1e-6 && t < e.time + e.duration - 1e-6)
                level = std::max(level, std::clamp(e.intensity * scale, 0.0f, 1.0f));
        }
        int amp = int(std::lround(level * 255.0f));
        if (!w.amplitudes.empty() && w.amplitudes.back() == amp) w.timingsMs.back() += int(kStep * 1000);
        else {
            w.amplitudes.push_back(amp);
            w.timingsMs.push_back(int(kStep * 1000));
        }
    }
    return w;
}

// Off time is held in pendingOff until another pulse follows, so trailing silence never gets out.
// Times {10, 20, 30, 10} at amplitudes {0, 128, 0, 255} give {20, 30, 10}.
std::vector<int> onOffPattern(const MotorWaveform& w) {
    std::vector<int> out;
    bool on = false; // the state of out.back()
    int pendingOff = 0;
    const size_t n = std::min(w.timingsMs.size(), w.amplitudes.size());
    for (size_t i = 0; i < n; ++i) {
        const int ms = std::max(0, w.timingsMs[i]);
        if (ms == 0) continue;
        if (w.amplitudes[i] <= 0) {
            if (!out.empty()) pendingOff += ms; // silence before the first pulse is not waited for
            continue;
        }
        if (pendingOff > 0) {
            out.push_back(pendingOff);
            pendingOff = 0;
            on = false;
        }
        // Neighbouring pulses of different strength become one: 20 ms at 100 and 10 ms at 200 give
        // a single 30.
        if (on) out.back() += ms;
        else out.push_back(ms);
        on = true;
    }
    return out; // trailing silence dropped: it ends by itself
}

int presetPulseMs(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::Selection:
        return 8;
    case HapticPreset::LightImpact:
        return 12;
    case HapticPreset::SoftImpact:
        return 15;
    case HapticPreset::RigidImpact:
        return 18;
    case HapticPreset::MediumImpact:
        return 20;
    case HapticPreset::Success:
        return 25;
    case HapticPreset::Warning:
        return 30;
    case HapticPreset::HeavyImpact:
        return 35;
    case HapticPreset::Failure:
        return 40;
    case HapticPreset::None:
        return 0;
    }
    return 0;
}

} // namespace sb
