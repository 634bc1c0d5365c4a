// Turns the game's touch-feedback requests into haptics-library calls. Every
// operation, the presets and the repeating preset loop included, is silent
// while the vibration switch is off: a switch that shows "off" while the phone
// still buzzes is wrong. A preset asked for then is traced as suppressed.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TextResource.h"
#include "engine/haptics/HapticPreset.h"

namespace sb {

class GameManager;
class Haptics;

class Yarb_HapticManager : public Behaviour {
public:
    // Scene data, in registration order.
    float intensity = 0;     // of the continuous pattern, sent every frame while it plays
    float sharpness = 0;     // likewise
    TextResource stampAHAP;  // AHAP text of the stamp pattern
    TextResource starsAHAP;  // AHAP text of the stars pattern
    TextResource moneyAHAP;  // AHAP text of the money-shower pattern
    TextResource splashAHAP; // AHAP text of the splash pattern

    // Run-time state (not scene data).
    Ref<GameManager> manager;         // on this object or its nearest ancestor, found on the first frame
    bool isContinuousPlaying = false; // from the start of a continuous pattern until StopContinuous
    TaskHandle androidContinuous;     // the repeating preset loop started last

private:
    TaskHandle continuous_; // the PlayContinuous sequence waiting to stop its pattern

public:
    // Hands itself to the game root above it (a lower folder, which cannot look it up).
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    void PlayPreset(HapticPreset type);
    void PlayTransient(float _intensity, float _sharpness);
    void ButtonPress();
    void PlayStamp();
    void PlayStars();
    void PlayMoneyShower();
    void PlaySplash();
    void PlayContinuous(float _intensity, float _sharpness, float _duration, bool reset);
    void StopContinuous();
    void PlayIncrementer();
    void StartAndroidContinuous(HapticPreset type, float gap);
    void StopAndroidContinuous();

private:
    bool switchOn() const;
    Haptics* library() const;
    void playPattern(const char* name, const TextResource& text);
    Task continuousSequence(float _intensity, float _sharpness, float _duration);
    Task incrementerSequence();
    Task androidLoop(HapticPreset type, float gap);
};

} // namespace sb
