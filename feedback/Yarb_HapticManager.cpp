/*
 * Passes haptic requests to the Haptics service while the GameManager's canVibrate is set.
 * One-shot presets, transients and patterns go straight through. The continuous pattern has state,
 * shared by PlayContinuous, onUpdate and StopContinuous: a playing flag, the current intensity and
 * sharpness, and the handle of the sequence that times it. The incrementer and the Android loop
 * run as sequences of their own.
 */
#include "feedback/Yarb_HapticManager.h"

#include "core/GameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/haptics/Haptics.h"

namespace sb {

SB_REGISTER(Yarb_HapticManager, Behaviour) {
    t.field("intensity", &Yarb_HapticManager::intensity, "of the continuous pattern, sent every frame while it plays")
        .field("sharpness", &Yarb_HapticManager::sharpness, "likewise")
        .field("stampAHAP", &Yarb_HapticManager::stampAHAP, "AHAP text of the stamp pattern")
        .field("starsAHAP", &Yarb_HapticManager::starsAHAP, "AHAP text of the stars pattern")
        .field("moneyAHAP", &Yarb_HapticManager::moneyAHAP, "AHAP text of the money-shower pattern")
        .field("splashAHAP", &Yarb_HapticManager::splashAHAP, "AHAP text of the splash pattern")
        .op("PlayPreset", &Yarb_HapticManager::PlayPreset)
        .op("ButtonPress", &Yarb_HapticManager::ButtonPress)
        .op("PlayStamp", &Yarb_HapticManager::PlayStamp)
        .op("PlayStars", &Yarb_HapticManager::PlayStars)
        .op("PlayMoneyShower", &Yarb_HapticManager::PlayMoneyShower)
        .op("PlaySplash", &Yarb_HapticManager::PlaySplash)
        .op("StopContinuous", &Yarb_HapticManager::StopContinuous)
        .op("PlayIncrementer", &Yarb_HapticManager::PlayIncrementer)
        .op("StopAndroidContinuous", &Yarb_HapticManager::StopAndroidContinuous);
}

void Yarb_HapticManager::onCreate() {
    if (GameManager* m = object().getComponentInParent<GameManager>()) m->hapticManager = this;
}

// Filled here, not in onCreate; while it is empty, switchOn is false and requests do not reach the
// device.
void Yarb_HapticManager::onStart() { manager = object().getComponentInParent<GameManager>(); }

Haptics* Yarb_HapticManager::library() const { return engine().service<Haptics>(); }

bool Yarb_HapticManager::switchOn() const {
    GameManager* m = manager.get();
    return m && m->canVibrate;
}

void Yarb_HapticManager::onUpdate() {
    // The fields are read afresh each frame, so code that changes them alters the pattern already
    // running.
    if (isContinuousPlaying && switchOn())
        if (Haptics* h = library()) h->updateContinuous(intensity, sharpness);
}

void Yarb_HapticManager::PlayPreset(HapticPreset type) {
    if (!switchOn()) {
        // Nothing reaches the device while vibration is off, but QA still sees in
        // the trace which feedback the game asked for.
        if (Trace::enabled())
            Trace::emit("haptic", {{"call", "preset"}, {"preset", hapticPresetName(type)}, {"suppressed", true}});
        return;
    }
    if (Haptics* h = library()) h->playPreset(type);
}

void Yarb_HapticManager::PlayTransient(float _intensity, float _sharpness) {
    if (!switchOn()) return;
    if (Haptics* h = library()) h->playTransient(_intensity, _sharpness);
}

void Yarb_HapticManager::ButtonPress() {
    if (!switchOn()) return;
    // Must precede the press: StopContinuous calls stopAll, which could otherwise end the new
    // haptic too.
    StopContinuous();
    Haptics* h = library();
    if (!h) return;
    // On a platform that is neither of these, no press haptic plays, though the continuous pattern
    // has been stopped.
    if (h->isIos()) PlayTransient(0.7f, 1.0f);
    else if (h->isAndroid()) PlayPreset(HapticPreset::Selection);
}

void Yarb_HapticManager::playPattern(const char* name, const TextResource& text) {
    if (!switchOn()) return;
    if (Haptics* h = library()) h->playPattern(name, text.text);
}

void Yarb_HapticManager::PlayStamp() { playPattern("stamp", stampAHAP); }
void Yarb_HapticManager::PlayStars() { playPattern("stars", starsAHAP); }
void Yarb_HapticManager::PlayMoneyShower() { playPattern("money_shower", moneyAHAP); }
void Yarb_HapticManager::PlaySplash() { playPattern("splash", splashAHAP); }

void Yarb_HapticManager::PlayContinuous(float _intensity, float _sharpness, float _duration, bool reset) {
    if (!switchOn()) return;
    if (isContinuousPlaying) {
        // Without reset, a running pattern keeps its own strength and duration and the new request
        // is dropped.
        if (!reset) return;
        StopContinuous();
    }
    continuous_ = startSequence(continuousSequence(_intensity, _sharpness, _duration));
}

Task Yarb_HapticManager::continuousSequence(float _intensity, float _sharpness, float _duration) {
    isContinuousPlaying = true;
    if (Haptics* h = library()) h->playContinuous(_intensity, _sharpness, _duration);
    // Overwrites the values from scene data, so that onUpdate goes on sending what this pattern
    // started with.
    intensity = _intensity;
    sharpness = _sharpness;
    co_await WaitSeconds{_duration};
    // Reached only if neither StopContinuous nor a newer pattern ended this sequence.
    StopContinuous();
}

void Yarb_HapticManager::StopContinuous() {
    if (!isContinuousPlaying || !switchOn()) return;
    // Ends the pending wait as well. Otherwise a 5 second pattern replaced after 2 seconds would
    // wake up and stop its successor 3 seconds in. When the wait runs out by itself, this call
    // comes from inside the sequence being stopped.
    continuous_.stop();
    if (Haptics* h = library()) h->stopAll();
    isContinuousPlaying = false;
}

void Yarb_HapticManager::PlayIncrementer() {
    if (!switchOn()) return;
    // Clears the continuous pattern so that it does not blur the pulses.
    if (isContinuousPlaying) StopContinuous();
    startSequence(incrementerSequence());
}

// Sends one pulse per frame for about a second, at constant strength with sharpness rising to 0.5,
// then a final one at full strength and zero sharpness. At 0.25 seconds per frame the sharpness
// goes 0.125, 0.25, 0.375, 0.5. The clamp holds it at 0.5 when a long frame carries t past 1.
Task Yarb_HapticManager::incrementerSequence() {
    float t = 0;
    const float level = 0.5f;
    do {
        t += time().deltaTime;
        float sharp = 0.5f * clamp01(t);
        if (Haptics* h = library()) h->playTransientPattern(level, sharp);
        co_await WaitFrame{};
    } while (t < 1);
    if (Haptics* h = library()) h->playTransientPattern(1.0f, 0.0f);
}

void Yarb_HapticManager::StartAndroidContinuous(HapticPreset type, float gap) {
    androidContinuous = startSequence(androidLoop(type, gap));
}

// Has no end of its own; StopAndroidContinuous ends it through the stored handle. PlayPreset asks
// the switch on every round, so the loop runs on silently while vibration is off and is felt again
// once it is back on.
Task Yarb_HapticManager::androidLoop(HapticPreset type, float gap) {
    for (;;) {
        PlayPreset(type);
        co_await WaitSeconds{gap};
    }
}

void Yarb_HapticManager::StopAndroidContinuous() { androidContinuous.stop(); }

} // namespace sb
