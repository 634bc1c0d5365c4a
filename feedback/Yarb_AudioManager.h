// Plays the game's sound effects through two sources: `effects` for one-off
// interface and reward sounds, `gameplay` for sounds of play (may loop and change
// pitch). Starting a sound needs the sound switch on; stopping is always allowed.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"

namespace sb {

class GameManager;
class SoundSource;

class Yarb_AudioManager : public Behaviour {
public:
    // Scene data, in registration order.
    Ref<SoundSource> effects;  // one-off effects
    Ref<SoundSource> gameplay; // gameplay sounds
    SoundClip splashClip;
    SoundClip rippleClip; // played by PlayRipple
    SoundClip dipOutClip;
    SoundClip steamClip;
    SoundClip steamPuffClip;
    SoundClip canShakeClip;
    SoundClip canSprayClip; // played by PlaySpray
    SoundClip stampClip;
    SoundClip levelCompleteClip;
    SoundClip starClip;
    SoundClip starBurstClip;
    SoundClip counterCashClip;
    SoundClip counterPercentageClip;
    SoundClip cheerClip;
    SoundClip confettiClip;
    SoundClip soldClip;
    SoundClip customerClip;

    // Run-time state (not scene data).
    Ref<GameManager> manager; // on this object or its nearest ancestor, found on creation

    void onCreate() override;

    void PlayEffect(const SoundClip& effect, float vol);
    void StopEffect();
    void PlayGameplay(const SoundClip& effect, float vol, float pitch, bool canLoop);
    void StopGameplay();
    void PlayRipple();
    void PlaySpray();

private:
    bool switchOn() const;
    void playWhenGameplayIdle(const SoundClip& clip, float volume);
};

} // namespace sb
