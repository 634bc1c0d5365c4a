// A sound clip named in scene data by its path inside the data folder
// ("audio/splash.wav"); loaded once per path and shared.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"

#include <string>

namespace sb {

struct SoundClip {
    std::string path;  // inside the data folder; empty for no clip
    AudioClipPtr clip; // never null once read: a bad file gives an empty clip

    bool empty() const { return !clip || clip->empty(); }
    // Loads (or reuses) the clip at `path` inside `dataDir`.
    static SoundClip load(const std::string& dataDir, const std::string& path);
};

template <>
struct FieldCodec<SoundClip> {
    static constexpr const char* name = "sound clip";
    static void read(SoundClip& c, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace sb
