/*
 * Looks clips up by path text under one mutex and decodes a file on the first request, so later
 * requests share the pointer stored then.
 */
#include "engine/audio/AudioClipCache.h"

namespace sb {

AudioClipCache::AudioClipCache(std::filesystem::path root) : root_(std::move(root)) {}

AudioClipPtr AudioClipCache::get(std::string_view path) {
    // Held during the load as well, so two threads asking for the same new path decode it once,
    // while other lookups wait.
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    const std::filesystem::path relative(path);
    const std::filesystem::path full = root_.empty() || relative.is_absolute() ? relative : root_ / relative;
    AudioClipPtr clip = AudioClip::load(full, std::string(path));
    clips_.emplace(std::string(path), clip);
    return clip;
}

bool AudioClipCache::contains(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return clips_.find(path) != clips_.end();
}

std::size_t AudioClipCache::size() const {
    std::lock_guard lock(mutex_);
    return clips_.size();
}

void AudioClipCache::clear() {
    std::lock_guard lock(mutex_);
    clips_.clear();
}

} // namespace sb
