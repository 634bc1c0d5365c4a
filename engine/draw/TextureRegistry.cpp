/*
 * Keeps one process-wide table of texture sources in which an id is simply an index. Entries are
 * only appended, so an id stays good once given out, and one mutex guards both the table and the
 * path map.
 */
#include "engine/draw/TextureRegistry.h"

#include "engine/core/Log.h"

#include <mutex>
#include <unordered_map>

namespace sb {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<TextureRegistry::Source> sources{TextureRegistry::Source{}}; // index 0 = no texture
    std::unordered_map<std::string, TextureId> byPath;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

TextureId TextureRegistry::fromFile(std::string_view path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The id is the index that the push_back below fills, so both must happen under the same lock.
    auto [it, inserted] = r.byPath.try_emplace(std::string(path), TextureId(r.sources.size()));
    if (inserted) r.sources.push_back(Source{std::string(path), 0, 0, nullptr});
    return it->second;
}

TextureId TextureRegistry::fromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Signs are checked first because a negative int would turn into a huge size_t.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        Log::error("texture: generated pixels are " + std::to_string(rgba.size()) + " bytes, not " +
                   std::to_string(width) + "x" + std::to_string(height) + " RGBA");
        return kNoTexture;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sources.push_back(
        Source{std::string(), width, height, std::make_shared<const std::vector<uint8_t>>(std::move(rgba))});
    return TextureId(r.sources.size() - 1);
}

bool TextureRegistry::lookup(TextureId id, Source& out) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (id == kNoTexture || id >= r.sources.size()) return false;
    // Copied out, since the vector may move after the lock is released; the pixels themselves are
    // shared through the pointer.
    out = r.sources[id];
    return true;
}

} // namespace sb
