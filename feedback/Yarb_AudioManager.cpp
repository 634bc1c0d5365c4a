/*
 * Plays sounds through two separate sources, so an effect and a gameplay sound do not cut each
 * other off. Starting one needs a GameManager whose canSFX is set. Within a source, PlayEffect and
 * PlayGameplay replace what is sounding, while PlayRipple and PlaySpray give way to it.
 */
#include "feedback/Yarb_AudioManager.h"

#include "core/GameManager.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"

namespace sb {

// PlayEffect and PlayGameplay are not registered as ops, so they are called from code rather than
// by op name.
SB_REGISTER(Yarb_AudioManager, Behaviour) {
    t.field("effects", &Yarb_AudioManager::effects, "one-off effects")
        .field("gameplay", &Yarb_AudioManager::gameplay, "gameplay sounds")
        .field("splashClip", &Yarb_AudioManager::splashClip, "splash")
        .field("rippleClip", &Yarb_AudioManager::rippleClip, "played by PlayRipple")
        .field("dipOutClip", &Yarb_AudioManager::dipOutClip, "dipping out")
        .field("steamClip", &Yarb_AudioManager::steamClip, "steam")
        .field("steamPuffClip", &Yarb_AudioManager::steamPuffClip, "puff of steam")
        .field("canShakeClip", &Yarb_AudioManager::canShakeClip, "shaking a spray can")
        .field("canSprayClip", &Yarb_AudioManager::canSprayClip, "played by PlaySpray")
        .field("stampClip", &Yarb_AudioManager::stampClip, "stamp")
        .field("levelCompleteClip", &Yarb_AudioManager::levelCompleteClip, "level complete")
        .field("starClip", &Yarb_AudioManager::starClip, "a star appearing")
        .field("starBurstClip", &Yarb_AudioManager::starBurstClip, "burst of stars")
        .field("counterCashClip", &Yarb_AudioManager::counterCashClip, "money counter ticking")
        .field("counterPercentageClip", &Yarb_AudioManager::counterPercentageClip, "percentage counter ticking")
        .field("cheerClip", &Yarb_AudioManager::cheerClip, "cheering")
        .field("confettiClip", &Yarb_AudioManager::confettiClip, "confetti")
        .field("soldClip", &Yarb_AudioManager::soldClip, "item sold")
        .field("customerClip", &Yarb_AudioManager::customerClip, "customer")
        .op("StopEffect", &Yarb_AudioManager::StopEffect)
        .op("StopGameplay", &Yarb_AudioManager::StopGameplay)
        .op("PlayRipple", &Yarb_AudioManager::PlayRipple)
        .op("PlaySpray", &Yarb_AudioManager::PlaySpray);
}

void Yarb_AudioManager::onCreate() {
    manager = object().getComponentInParent<GameManager>();
    // The game root sits in a lower folder: it learns of its managers from them.
    if (GameManager* m = manager.get()) m->audioManager = this;
}

// A missing manager counts as switched off: nothing starts, and no error is reported.
bool Yarb_AudioManager::switchOn() const {
    GameManager* m = manager.get();
    return m && m->canSFX;
}

void Yarb_AudioManager::PlayEffect(const SoundClip& effect, float vol) {
    // Comes before the source check, so a missing source is reported only while sound is on.
    if (!switchOn()) return;
    SoundSource* s = effects.get();
    if (!s) {
        fieldError("effects", "no sound source is set");
        return;
    }
    if (s->isPlaying()) s->stop();
    s->setClip(effect);
    s->setVolume(vol);
    s->play();
}

// Does not ask the switch, so a sound started before it was turned off can still be stopped.
void Yarb_AudioManager::StopEffect() {
    if (SoundSource* s = effects.get(); s && s->isPlaying()) s->stop();
}

// Sets all four properties on each call, because the source keeps pitch and looping from one sound
// to the next.
void Yarb_AudioManager::PlayGameplay(const SoundClip& effect, float vol, float pitch, bool canLoop) {
    if (!switchOn()) return;
    SoundSource* s = gameplay.get();
    if (!s) {
        fieldError("gameplay", "no sound source is set");
        return;
    }
    // Ends the old sound, which may be looping, before its clip and settings are replaced.
    StopGameplay();
    s->setClip(effect);
    s->setVolume(vol);
    s->setPitch(pitch);
    s->setLoop(canLoop);
    s->play();
}

void Yarb_AudioManager::StopGameplay() {
    if (SoundSource* s = gameplay.get(); s && s->isPlaying()) s->stop();
}

// Sets only clip and volume: pitch and looping stay as the last gameplay sound left them.
void Yarb_AudioManager::playWhenGameplayIdle(const SoundClip& clip, float volume) {
    if (!switchOn()) return;
    SoundSource* s = gameplay.get();
    // A call made while the source is busy is dropped, not queued: PlaySpray during a ripple plays
    // nothing, and repeated calls do not restart the clip. A looping gameplay sound blocks both
    // until it is stopped. Unlike in PlayGameplay, a missing source passes without a report.
    if (!s || s->isPlaying()) return;
    s->setClip(clip);
    s->setVolume(volume);
    s->play();
}

void Yarb_AudioManager::PlayRipple() { playWhenGameplayIdle(rippleClip, 0.3f); }

void Yarb_AudioManager::PlaySpray() { playWhenGameplayIdle(canSprayClip, 0.2f); }

} // namespace sb
