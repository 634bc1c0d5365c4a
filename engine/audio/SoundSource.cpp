/*
 * Gives a scene object one audio voice, made on first need and kept across disabling. Playing and
 * the setters go through source(), which makes the voice if there is none; stopping and the
 * playing query only use an existing one. With no device, setters still store their value for a
 * voice made later.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"

namespace sb {

SB_REGISTER(SoundSource, Behaviour) {
    t.field("clip", &SoundSource::clip, "what play() plays")
        .field("volume", &SoundSource::volume, "0..1")
        .field("pitch", &SoundSource::pitch, "playback speed, > 0")
        .field("loop", &SoundSource::loop, "start again at the end")
        .field("playOnAwake", &SoundSource::playOnAwake, "play when enabled")
        .op("Play", &SoundSource::play)
        .op("Stop", &SoundSource::stop);
}

// Fields are copied only when a voice is made, so writing one directly afterwards does not reach
// that voice; its setter does.
AudioSource* SoundSource::source() {
    if (!source_.valid()) {
        AudioDevice* device = engine().service<AudioDevice>();
        if (!device) return nullptr;
        source_ = device->createSource(object().path());
        source_.setClip(clip.clip);
        source_.setVolume(volume);
        source_.setPitch(pitch);
        source_.setLooping(loop);
    }
    return &source_;
}

void SoundSource::onEnable() {
    if (playOnAwake) play();
}

void SoundSource::onDisable() { stop(); }

void SoundSource::play() {
    if (AudioSource* s = source()) s->play();
}

void SoundSource::stop() {
    if (source_.valid()) source_.stop();
}

bool SoundSource::isPlaying() const { return source_.valid() && source_.isPlaying(); }

void SoundSource::setClip(const SoundClip& c) {
    clip = c;
    if (AudioSource* s = source()) s->setClip(c.clip);
}

void SoundSource::setVolume(float v) {
    volume = v;
    if (AudioSource* s = source()) s->setVolume(v);
}

// The field keeps p as given while the voice clamps it: 10 leaves pitch at 10 but plays at 8.
void SoundSource::setPitch(float p) {
    pitch = p;
    if (AudioSource* s = source()) s->setPitch(p);
}

void SoundSource::setLoop(bool on) {
    loop = on;
    if (AudioSource* s = source()) s->setLooping(on);
}

} // namespace sb
