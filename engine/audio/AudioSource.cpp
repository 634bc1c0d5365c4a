/*
 * A move-only handle that forwards each call to a voice in the device's pool. It holds the pool
 * weakly and locks it for the length of one call, so a handle never keeps a closed device's pool
 * alive. When the lock fails, setters do nothing and getters return defaults.
 */
#include "engine/audio/AudioSource.h"

namespace sb {

AudioSource::AudioSource(std::weak_ptr<VoicePool> pool, VoiceId id) : pool_(std::move(pool)), id_(id) {}

AudioSource::~AudioSource() { destroy(); }

AudioSource::AudioSource(AudioSource&& other) noexcept : pool_(std::move(other.pool_)), id_(other.id_) {
    other.pool_.reset();
    // The id is a plain value that moving would leave intact, so it is cleared to keep a single
    // owner.
    other.id_ = {};
}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    // Without this test, moving a source onto itself would destroy its own voice.
    if (this != &other) {
        destroy();
        pool_ = std::move(other.pool_);
        id_ = other.id_;
        other.pool_.reset();
        other.id_ = {};
    }
    return *this;
}

bool AudioSource::valid() const {
    auto pool = pool_.lock();
    // The pool may live on while the voice is gone; alive() also compares generations, so a reused
    // slot does not match an old id.
    return pool && pool->alive(id_);
}

std::string AudioSource::name() const {
    auto pool = pool_.lock();
    return pool ? pool->name(id_) : std::string();
}

void AudioSource::setClip(AudioClipPtr clip) {
    if (auto pool = pool_.lock()) pool->setClip(id_, std::move(clip));
}

AudioClipPtr AudioSource::clip() const {
    auto pool = pool_.lock();
    return pool ? pool->clip(id_) : nullptr;
}

void AudioSource::setVolume(float volume) {
    if (auto pool = pool_.lock()) pool->setVolume(id_, volume);
}

float AudioSource::volume() const {
    auto pool = pool_.lock();
    return pool ? pool->volume(id_) : 1.0f;
}

void AudioSource::setPitch(float pitch) {
    if (auto pool = pool_.lock()) pool->setPitch(id_, pitch);
}

float AudioSource::pitch() const {
    auto pool = pool_.lock();
    return pool ? pool->pitch(id_) : 1.0f;
}

void AudioSource::setLooping(bool loop) {
    if (auto pool = pool_.lock()) pool->setLooping(id_, loop);
}

bool AudioSource::looping() const {
    auto pool = pool_.lock();
    return pool && pool->looping(id_);
}

void AudioSource::play() {
    if (auto pool = pool_.lock()) pool->play(id_);
}

void AudioSource::stop() {
    if (auto pool = pool_.lock()) pool->stop(id_);
}

bool AudioSource::isPlaying() const {
    auto pool = pool_.lock();
    return pool && pool->isPlaying(id_);
}

double AudioSource::time() const {
    auto pool = pool_.lock();
    return pool ? pool->time(id_) : 0.0;
}

void AudioSource::destroy() {
    if (auto pool = pool_.lock()) pool->destroy(id_);
    pool_.reset();
    id_ = {};
}

} // namespace sb
