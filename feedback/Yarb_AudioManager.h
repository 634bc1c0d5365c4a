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
    Ref<SoundSource> effects;        // one-off effects
    Ref<SoundSource> gameplay;       // gameplay sounds
    SoundClip splashClip;            // splash
    SoundClip rippleClip;            // played by PlayRipple
    SoundClip dipOutClip;            // dipping out
    SoundClip steamClip;             // steam
    SoundClip steamPuffClip;         // puff of steam
    SoundClip canShakeClip;          // shaking a spray can
    SoundClip canSprayClip;          // played by PlaySpray
    SoundClip stampClip;             // stamp
    SoundClip levelCompleteClip;     // level complete
    SoundClip starClip;              // a star appearing
    SoundClip starBurstClip;         // burst of stars
    SoundClip counterCashClip;       // money counter ticking
    SoundClip counterPercentageClip; // percentage counter ticking
    SoundClip cheerClip;             // cheering
    SoundClip confettiClip;          // confetti
    SoundClip soldClip;              // item sold
    SoundClip customerClip;          // customer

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
