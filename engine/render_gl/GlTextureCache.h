// Internal to the GL back end: TextureRegistry ids turned into GL textures on
// first use. Files load through stb_image, so the cache is by path; a file
// that cannot be read is reported once and its draws go untextured.
#pragma once

#include "engine/draw/TextureRegistry.h"
#include "engine/render_gl/GlFunctions.h"

#include <unordered_map>

namespace sb {

class GlTextureCache {
public:
    explicit GlTextureCache(const GlFunctions& gl);
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The GL texture for `id`; the plain white texture for kNoTexture and for
    // ids whose picture could not be loaded. Counts uploads in `uploads`.
    GLuint get(TextureId id, int& uploads);
    GLuint white() const { return white_; }
    // Sampling: meshes repeat (so material offset and scale tile), quads and
    // interface images clamp (so sprite edges do not pick up the far side).
    GLuint repeatSampler() const { return repeat_; }
    GLuint clampSampler() const { return clamp_; }
    // Uploads RGBA8 pixels (bottom row first) as a new texture.
    GLuint create(int width, int height, const uint8_t* rgba);

private:
    const GlFunctions& gl_;
    GLuint white_ = 0;
    GLuint repeat_ = 0, clamp_ = 0;
    std::unordered_map<TextureId, GLuint> textures_; // 0: failed, already reported
};

} // namespace sb
