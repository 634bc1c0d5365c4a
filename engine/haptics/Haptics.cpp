/*
 * Turns haptic requests into trace lines, a bounded record and motor pulses. A call is built as a
 * HapticCall, its values brought into range and its flags set, then moved into the record;
 * whatever is needed afterwards is read from it first. Patterns take two routes: the motor gets
 * the whole waveform at the start, while the timeline hands each due event through sink_ to
 * playEvent(), which only records. Presets wait in pendingPreset_ until flushPreset(), which
 * advance() runs before it moves the clock.
 */
#include "engine/haptics/Haptics.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sb {

// Several kinds share a name; traceFields() tells them apart by other fields, such as "scope" for
// the two stops. The return after the switch covers a value outside the enum.
const char* hapticCallName(HapticCallKind kind) {
    switch (kind) {
    case HapticCallKind::Preset:
        return "preset";
    case HapticCallKind::Transient:
        return "transient";
    case HapticCallKind::Pattern:
    case HapticCallKind::TransientPattern:
    case HapticCallKind::PatternEvent:
        return "pattern";
    case HapticCallKind::ContinuousStart:
        return "continuous_start";
    case HapticCallKind::ContinuousUpdate:
        return "continuous_update";
    case HapticCallKind::StopContinuous:
    case HapticCallKind::StopAll:
        return "stop";
    }
    return "preset";
}

namespace {

// Floats printed as 0.699999988 help nobody reading a trace.
double shown(double v) { return std::round(v * 1e6) / 1e6; }

nlohmann::json traceFields(const HapticCall& c) {
    nlohmann::json f = nlohmann::json::object();
    f["call"] = hapticCallName(c.kind);
    auto feel = [&] {
        f["intensity"] = shown(c.intensity);
        f["sharpness"] = shown(c.sharpness);
    };
    switch (c.kind) {
    case HapticCallKind::Preset:
        f["preset"] = hapticPresetName(c.preset);
        break;
    case HapticCallKind::Transient:
        feel();
        break;
    case HapticCallKind::Pattern:
        f["pattern"] = c.pattern;
        // A refused text never became a pattern, so there is no duration to show.
        if (!c.refused) f["duration"] = shown(c.duration);
        break;
    case HapticCallKind::TransientPattern:
        f["pattern"] = c.pattern;
        feel();
        break;
    case HapticCallKind::PatternEvent:
        f["pattern"] = c.pattern;
        f["played"] = ahapEventTypeName(c.eventType);
        f["at"] = shown(c.at);
        feel();
        if (c.eventType == AhapEventType::Continuous) f["duration"] = shown(c.duration);
        break;
    case HapticCallKind::ContinuousStart:
        feel();
        f["duration"] = shown(c.duration);
        break;
    case HapticCallKind::ContinuousUpdate:
        feel();
        break;
    case HapticCallKind::StopContinuous:
        f["scope"] = "continuous";
        break;
    case HapticCallKind::StopAll:
        f["scope"] = "all";
        break;
    }
    if (c.ignored) f["ignored"] = true;
    if (c.refused) f["refused"] = true;
    if (c.merged) f["merged"] = true;
    return f;
}

constexpr const char* kTransientPatternName = "transient";
constexpr int kTransientPulseMs = 20; // as a pattern's tap is lowered for a motor

} // namespace

Haptics::Haptics(HapticsPlatform platform) : platform_(platform) {
    sink_ = [this](const PlayedHapticEvent& event) { playEvent(event); };
    // store() trims before it appends, so the record never outgrows this reservation and does not
    // reallocate.
    calls_.reserve(kMaxRecordedCalls);
}

void Haptics::setPlatform(HapticsPlatform platform) { platform_ = platform; }

void Haptics::record(HapticCall call) {
    call.time = clock_;
    if (Trace::enabled()) Trace::emit("haptic", traceFields(call));
    store(std::move(call));
}

void Haptics::store(HapticCall call) {
    // At 256 entries the oldest 128 go and dropped_ grows by 128, so the new call lands at
    // position 128. Dropping half at once keeps the shifting of entries rare.
    if (calls_.size() >= kMaxRecordedCalls) {
        std::size_t half = kMaxRecordedCalls / 2;
        calls_.erase(calls_.begin(), calls_.begin() + std::ptrdiff_t(half));
        dropped_ += half;
    }
    calls_.push_back(std::move(call));
}

// Callers ask only when there is a motor: without one a frame of the game's
// haptics allocates nothing for it.
void Haptics::drive(std::vector<int> onOffMs) const { motor_(onOffMs); }

float Haptics::unitValue(float value, const char* what) const {
    // Checked before the clamp because std::clamp would pass NaN through. Infinity also becomes 0,
    // not 1.
    if (!std::isfinite(value)) {
        Log::warning(std::string("haptics: ") + what + " is not a number; 0 used");
        return 0.0f;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

void Haptics::playPreset(HapticPreset preset) {
    HapticCall call;
    call.kind = HapticCallKind::Preset;
    call.preset = preset;
    int value = static_cast<int>(preset);
    if (value < 0 || value >= kHapticPresetCount) {
        Log::warning("haptics: preset value " + std::to_string(value) + " is not a preset; nothing played");
        call.ignored = true;
    }
    if (preset == HapticPreset::None) call.ignored = true;
    // Ignored requests leave here and never compete, so a pending preset stays as it was.
    if (call.ignored) {
        record(std::move(call));
        return;
    }
    // One preset a frame reaches the motor: a burst of them would be felt as one
    // long buzz, and the strongest says best what happened.
    // The record has every request at once, in order; the trace line of the one
    // sent waits for the frame's end, when it is known to be the strongest.
    call.time = clock_;
    // `<=` lets the earlier of two equals win. Selection (1), Failure (9), Success (7) in one
    // frame: Failure displaces Selection, Success is merged on arrival, and the motor gets
    // Failure's 40 ms.
    if (presetPending_ && hapticPresetStrength(preset) <= hapticPresetStrength(pendingPreset_.preset)) {
        call.merged = true;
        record(std::move(call));
        return;
    }
    if (presetPending_) {
        // The displaced preset was stored untraced, so its trace line is written now.
        pendingPreset_.merged = true;
        if (Trace::enabled()) Trace::emit("haptic", traceFields(pendingPreset_));
        // pendingIndex_ counts dropped calls too. An entry stored at 200 with none dropped sits at
        // 200 - 128 = 72 after one trim; an index below dropped_ is gone and is skipped.
        if (pendingIndex_ >= dropped_ && pendingIndex_ - dropped_ < calls_.size())
            calls_[pendingIndex_ - dropped_].merged = true;
    }
    pendingPreset_ = call;
    presetPending_ = true;
    store(std::move(call));
    // Computed after store(), which may itself have trimmed the record and raised dropped_.
    pendingIndex_ = dropped_ + calls_.size() - 1;
}

// Does nothing when no preset waits, so two calls in a row send one pulse; a preset asked for
// afterwards starts a new contest. None and invalid values never become pending, so the pulse is 8
// to 40 ms.
void Haptics::flushPreset() {
    if (!presetPending_) return;
    presetPending_ = false;
    if (Trace::enabled()) Trace::emit("haptic", traceFields(pendingPreset_));
    if (motor_) drive({presetPulseMs(pendingPreset_.preset)});
    pendingPreset_ = HapticCall{};
}

void Haptics::playTransient(float intensity, float sharpness) {
    HapticCall call;
    call.kind = HapticCallKind::Transient;
    call.intensity = unitValue(intensity, "transient intensity");
    call.sharpness = unitValue(sharpness, "transient sharpness");
    const bool felt = call.intensity > 0;
    record(std::move(call));
    if (felt && motor_) drive({kTransientPulseMs});
}

bool Haptics::playPattern(std::string_view name, std::string_view ahapText) {
    std::optional<AhapPattern> pattern = parseAhap(name, ahapText);
    if (!pattern) {
        HapticCall call;
        call.kind = HapticCallKind::Pattern;
        call.pattern = std::string(name);
        call.refused = true;
        record(std::move(call));
        return false;
    }
    return startPattern(name, std::move(*pattern));
}

bool Haptics::playPattern(std::string_view name, AhapPattern pattern) { return startPattern(name, std::move(pattern)); }

// Both playPattern() overloads end here. The start is recorded before the timeline runs, so its
// trace line precedes those of events at time 0.
bool Haptics::startPattern(std::string_view name, AhapPattern pattern) {
    HapticCall call;
    call.kind = HapticCallKind::Pattern;
    call.pattern = std::string(name);
    call.duration = pattern.duration();
    call.ignored = isAndroid();
    record(std::move(call));
    if (isAndroid()) return false;
    // Lowered here because the next statement moves the pattern away. A pattern with nothing to
    // feel gives an empty list, which would stop the motor, so it is not sent.
    if (motor_)
        if (std::vector<int> felt = onOffPattern(lowerToMotor(pattern)); !felt.empty()) drive(std::move(felt));
    if (timeline_.start(std::string(name), std::move(pattern), sink_))
        Log::warning("haptics: more than " + std::to_string(HapticTimeline::kMaxPlaying) +
                     " patterns at once; the oldest was ended to start '" + std::string(name) + "'");
    return true;
}

// Does not drive the motor: startPattern() already sent the whole waveform, and
// playTransientPattern() sends its own pulse.
void Haptics::playEvent(const PlayedHapticEvent& event) {
    HapticCall call;
    call.kind = HapticCallKind::PatternEvent;
    call.pattern = std::string(event.pattern);
    call.eventType = event.type;
    call.at = event.at;
    call.intensity = event.intensity;
    call.sharpness = event.sharpness;
    call.duration = event.duration;
    record(std::move(call));
}

void Haptics::playTransientPattern(float intensity, float sharpness) {
    HapticCall call;
    call.kind = HapticCallKind::TransientPattern;
    call.pattern = kTransientPatternName;
    call.intensity = unitValue(intensity, "transient pattern intensity");
    call.sharpness = unitValue(sharpness, "transient pattern sharpness");
    call.ignored = isAndroid();
    // Copied out because the call is moved into the record before the event is built.
    float i = call.intensity;
    float s = call.sharpness;
    record(std::move(call));
    if (isAndroid()) return;
    // Its only event is at time 0, so it plays here and never needs the timeline.
    PlayedHapticEvent event;
    event.pattern = kTransientPatternName;
    event.intensity = i;
    event.sharpness = s;
    playEvent(event);
    if (i > 0 && motor_) drive({kTransientPulseMs});
}

void Haptics::playContinuous(float intensity, float sharpness, double duration) {
    HapticCall call;
    call.kind = HapticCallKind::ContinuousStart;
    call.intensity = unitValue(intensity, "continuous intensity");
    call.sharpness = unitValue(sharpness, "continuous sharpness");
    if (!std::isfinite(duration)) {
        Log::warning("haptics: continuous duration is not a number; 0 used");
        duration = 0;
    }
    call.duration = std::max(duration, 0.0);
    call.ignored = isAndroid() || call.duration <= 0;
    // On Android the continuous state is left alone, so a pattern started before a platform change
    // runs on.
    if (!isAndroid()) {
        continuousIntensity_ = call.intensity;
        continuousSharpness_ = call.sharpness;
        continuousRemaining_ = call.duration;
    }
    const bool felt = !call.ignored && call.intensity > 0;
    const double seconds = call.duration;
    record(std::move(call));
    // The motor's share is capped at 60 s, which also keeps the cast within int: 1.25 s gives
    // 1250, 90 s gives 60000. continuousRemaining_ keeps the full duration.
    if (felt && motor_) drive({int(std::lround(std::min(seconds, 60.0) * 1000))});
}

// Nothing goes to the motor: its on-off list carries lengths, not intensity.
void Haptics::updateContinuous(float intensity, float sharpness) {
    HapticCall call;
    call.kind = HapticCallKind::ContinuousUpdate;
    call.intensity = unitValue(intensity, "continuous intensity");
    call.sharpness = unitValue(sharpness, "continuous sharpness");
    call.ignored = isAndroid() || !continuousPlaying();
    if (!call.ignored) {
        continuousIntensity_ = call.intensity;
        continuousSharpness_ = call.sharpness;
    }
    record(std::move(call));
}

void Haptics::stopContinuous() {
    HapticCall call;
    call.kind = HapticCallKind::StopContinuous;
    // Read before the next line clears the time left, or each stop would count as ignored.
    call.ignored = !continuousPlaying();
    continuousRemaining_ = 0;
    const bool stops = !call.ignored;
    record(std::move(call));
    if (stops && motor_) drive({});
}

void Haptics::stopAll() {
    HapticCall call;
    call.kind = HapticCallKind::StopAll;
    // Both sources are checked before they are cleared, since the result also decides whether the
    // motor is stopped.
    call.ignored = !continuousPlaying() && timeline_.playingCount() == 0;
    continuousRemaining_ = 0;
    timeline_.stopAll();
    const bool stops = !call.ignored;
    record(std::move(call));
    if (stops && motor_) drive({});
}

void Haptics::advance(double realSeconds) {
    // Done before the step, so the preset's trace line comes ahead of pattern events that fall due
    // in it.
    flushPreset();
    // A NaN would otherwise stick in clock_ for good, and a negative step would run it backwards.
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    clock_ += realSeconds;
    // Also runs when nothing plays; the value dips below 0 and the check below resets it.
    continuousRemaining_ -= realSeconds;
    // Same slack as the pattern timeline: 60 steps of 1/60 s end a 1 s pattern.
    if (continuousRemaining_ <= 1e-9) continuousRemaining_ = 0;
    timeline_.advance(realSeconds, sink_);
}

} // namespace sb
