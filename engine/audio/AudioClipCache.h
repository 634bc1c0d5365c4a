// Clips by path, each file read once. The scene loader asks for a clip per
// SoundClip field; every scene naming "audio/splash.wav" shares one decoded copy.
#pragma once

#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace sb {

class AudioClipCache {
public:
    // Relative paths are read below `root` (the game's data folder); an empty root
    // reads them from the working directory.
    explicit AudioClipCache(std::filesystem::path root = {});

    // The clip at `path`, loading it on first use. Never null: a bad file gives an
    // empty clip, logged once and cached like a good one so it is not retried
    // every frame. The clip's name is `path` as given, so traces do not depend on
    // where the data folder lies. Thread-safe (the background loader calls it).
    AudioClipPtr get(std::string_view path);
    // Whether `path` has been asked for before.
    bool contains(std::string_view path) const;
    std::size_t size() const;
    // Forgets every clip; sources still playing one keep their copy.
    void clear();

private:
    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

} // namespace sb
