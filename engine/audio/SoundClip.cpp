/*
 * Turns a path in scene data into a shared clip, through one cache per data folder that lasts for
 * the whole run.
 */
#include "engine/audio/SoundClip.h"

#include "engine/audio/AudioClipCache.h"
#include "engine/core/SceneLoader.h"

#include <map>
#include <memory>
#include <mutex>

namespace sb {

SoundClip SoundClip::load(const std::string& dataDir, const std::string& path) {
    // One cache per data folder; scenes may be read on the loader's worker thread.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<AudioClipCache>> caches;
    AudioClipCache* cache;
    {
        // Covers only the map lookup, so decoding happens outside this lock. The cache stays at
        // the same address when the map grows, and entries are not removed.
        std::lock_guard lock(mutex);
        auto& slot = caches[dataDir];
        if (!slot) slot = std::make_unique<AudioClipCache>(dataDir);
        cache = slot.get();
    }
    return {path, cache->get(path)};
}

void FieldCodec<SoundClip>::read(SoundClip& c, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        c = {};
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected the path of a sound file");
        // Both early error returns leave `c` as it was, whereas an unreadable file still replaces
        // it with an empty clip.
        return;
    }
    std::string rel = j.get<std::string>();
    if (resolveDataPath(ctx.dataDir(), rel).empty()) {
        ctx.error("path \"" + rel + "\" is outside the data folder");
        return;
    }
    c = SoundClip::load(ctx.dataDir(), rel);
    if (c.empty()) ctx.error("sound file \"" + rel + "\" is missing or unreadable");
}

} // namespace sb
