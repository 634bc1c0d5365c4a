// The haptics library the game's touch feedback goes through: presets,
// transients, platform queries, AHAP patterns and a continuous pattern, here
// with its desktop back end.
//
// One instance, owned by whoever wires the engine; it keeps no global state.
// Main thread only. Every call reaching it, and every pattern event when its
// time comes, is recorded (see calls()) and written to the trace as a "haptic"
// line with "call" and the call's values; a call that changed nothing carries
// "ignored": true, a refused pattern "refused": true, a played pattern event
// "played" ("transient" or "continuous") and "at" (its time in the pattern).
//
// Presets asked for in one frame (between two advance() calls) reach the
// device as one: the strongest (see hapticPresetStrength; the earliest of
// equals), sent when the frame ends in advance(). Every request is in the
// record at once, in order; every other request of the frame is traced with
// "merged": true as soon as it loses (and marked so in the record), the one
// sent when the frame ends: a trace shows each request the game made and,
// unmerged, what the motor felt.
//
// What the platform changes: the queries, and that an Android device has no
// core-haptics, so there the pattern and continuous calls are recorded as
// ignored and play nothing (a stop still ends what a platform change left).
// The desktop answers as neither phone and without a motor, yet plays
// everything on its timeline so that a desktop run shows in its trace what a
// phone with core-haptics would do.
//
// A device's vibration motor (the browser's navigator.vibrate) is reached
// through setMotor: each call that plays something hands it what a motor that
// only turns on and off plays of it (see MotorWaveform.h).
//
// Values are held within 0..1 (durations at 0 or more); a value that is not a
// number is logged as a warning and taken as 0.
#pragma once

#include "engine/haptics/AhapPattern.h"
#include "engine/haptics/HapticCall.h"
#include "engine/haptics/HapticPreset.h"
#include "engine/haptics/HapticTimeline.h"
#include "engine/haptics/HapticsPlatform.h"
#include "engine/haptics/MotorWaveform.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace sb {

class Haptics {
public:
    // The record keeps the latest calls only; older ones are dropped in halves.
    static constexpr std::size_t kMaxRecordedCalls = 256;

    explicit Haptics(HapticsPlatform platform = HapticsPlatform::Desktop);
    // The timeline calls back into this instance, so it stays where it is.
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    // ---- platform queries
    // Takes effect for calls made from now on; what plays keeps playing.
    void setPlatform(HapticsPlatform platform);
    HapticsPlatform platform() const { return platform_; }
    bool isIos() const { return platform_ == HapticsPlatform::Ios; }
    bool isAndroid() const { return platform_ == HapticsPlatform::Android; }
    // The device has a vibration motor: iOS and Android.
    bool supportsHaptics() const { return platform_ != HapticsPlatform::Desktop; }
    // The device plays AHAP patterns and continuous patterns: iOS.
    bool supportsCoreHaptics() const { return platform_ == HapticsPlatform::Ios; }

    // ---- general calls, acting on every platform
    // Asks for a preset this frame (see above); the "none" preset is recorded as ignored.
    void playPreset(HapticPreset preset);
    void playTransient(float intensity, float sharpness);

    // ---- core-haptics calls
    // Parses and checks `ahapText` (on every platform, so bad content shows
    // anywhere) and starts it on the timeline; its events at time 0 play
    // before the call returns. `name` names it in the trace and in the error
    // line of a refused text. Returns whether the pattern started; a refused
    // pattern plays nothing and leaves what plays alone.
    bool playPattern(std::string_view name, std::string_view ahapText);
    bool playPattern(std::string_view name, AhapPattern pattern);
    // A one-event pattern: a transient that plays at once.
    void playTransientPattern(float intensity, float sharpness);
    // Starts the continuous pattern, replacing one that plays; it ends by
    // itself after `duration` seconds of the library's clock.
    void playContinuous(float intensity, float sharpness, double duration);
    // Changes the feel of the playing continuous pattern; ignored when none plays.
    void updateContinuous(float intensity, float sharpness);
    // Ends the continuous pattern only; ignored when none plays.
    void stopContinuous();
    // Ends the continuous pattern and every playing pattern; ignored when
    // nothing plays.
    void stopAll();

    // ---- the device's motor
    // Gets alternating milliseconds, starting with "on": a preset's short pulse,
    // a transient's, a pattern lowered as for a motor-only phone, the length of a
    // continuous pattern; an empty list stops the motor. Calls that play
    // nothing (ignored, refused) do not reach it. None by default.
    using Motor = std::function<void(const std::vector<int>& onOffMs)>;
    void setMotor(Motor motor) { motor_ = std::move(motor); }

    // ---- timeline
    // Steps the library's clock by real seconds; the engine calls it once per
    // frame. Plays the pattern events whose time is reached and ends the
    // continuous pattern when its duration has passed. Sends the frame's preset first.
    void advance(double realSeconds);
    // Sends the preset asked for since the last advance, if any (advance does it).
    void flushPreset();
    double clock() const { return clock_; }

    // ---- what plays
    bool continuousPlaying() const { return continuousRemaining_ > 0; }
    float continuousIntensity() const { return continuousIntensity_; }
    float continuousSharpness() const { return continuousSharpness_; }
    double continuousRemaining() const { return continuousRemaining_; }
    std::size_t patternsPlaying() const { return timeline_.playingCount(); }
    bool patternPlaying(std::string_view name) const { return timeline_.isPlaying(name); }

    // ---- record of the desktop back end, oldest first
    const std::vector<HapticCall>& calls() const { return calls_; }
    // Calls dropped from the front of the record to keep it bounded.
    std::size_t droppedCalls() const { return dropped_; }
    void clearCalls() { calls_.clear(); }

private:
    // Traces the call and keeps it in the record.
    void record(HapticCall call);
    // Keeps it in the record only, dropping the oldest half when full.
    void store(HapticCall call);
    void drive(std::vector<int> onOffMs) const;
    void playEvent(const PlayedHapticEvent& event);
    bool startPattern(std::string_view name, AhapPattern pattern);
    float unitValue(float value, const char* what) const;

    HapticsPlatform platform_;
    HapticTimeline timeline_;
    HapticTimeline::Sink sink_;
    double clock_ = 0;
    double continuousRemaining_ = 0;
    float continuousIntensity_ = 0;
    float continuousSharpness_ = 0;
    std::vector<HapticCall> calls_;
    std::size_t dropped_ = 0;
    bool presetPending_ = false;
    HapticCall pendingPreset_;     // the strongest preset asked for this frame
    std::size_t pendingIndex_ = 0; // its place in the record, counting dropped calls
    Motor motor_;
};

} // namespace sb
