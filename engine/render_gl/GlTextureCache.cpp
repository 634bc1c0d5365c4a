/*
 * Resolves texture ids to GL textures and remembers the outcome, with 0 standing for a failure, so
 * a bad id is not tried again. get() falls back to the white texture made in the constructor, so
 * its result can be bound without a check. Textures carry no wrap mode of their own; the two
 * sampler objects supply it.
 */
#include "engine/render_gl/GlTextureCache.h"

#include "engine/core/Log.h"
#include "engine/draw/Image.h"

#include <string>

namespace sb {

GlTextureCache::GlTextureCache(const GlFunctions& gl) : gl_(gl) {
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = create(1, 1, white);
    GLuint samplers[2];
    gl_.glGenSamplers(2, samplers);
    repeat_ = samplers[0];
    clamp_ = samplers[1];
    for (GLuint s : samplers) {
        const GLint wrap = s == repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // The default minifying filter expects mipmaps, and create() uploads level 0 only, so
        // sampling would fail without this.
        gl_.glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        gl_.glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    }
}

GlTextureCache::~GlTextureCache() {
    // A 0 entry owns no GL texture. white_ is never put in the map and is deleted separately.
    for (auto& [id, tex] : textures_)
        if (tex) gl_.glDeleteTextures(1, &tex);
    gl_.glDeleteTextures(1, &white_);
    const GLuint samplers[2] = {repeat_, clamp_};
    gl_.glDeleteSamplers(2, samplers);
}

GLuint GlTextureCache::create(int width, int height, const uint8_t* rgba) {
    GLuint tex = 0;
    gl_.glGenTextures(1, &tex);
    // The new texture stays bound to the active unit, so a caller must bind whatever it draws with
    // afterwards.
    gl_.glBindTexture(GL_TEXTURE_2D, tex);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Wrapping comes from the sampler bound for each pass.
    return tex;
}

GLuint GlTextureCache::get(TextureId id, int& uploads) {
    if (id == kNoTexture) return white_;
    auto it = textures_.find(id);
    if (it != textures_.end()) return it->second ? it->second : white_;

    GLuint tex = 0;
    TextureRegistry::Source source;
    if (TextureRegistry::lookup(id, source)) {
        if (!source.path.empty()) {
            if (auto img = Image::readFile(source.path)) tex = create(img->width, img->height, img->rgba.data());
        } else if (source.rgba) {
            // Generated pixels come top row first, like a file.
            Image img{source.width, source.height, *source.rgba};
            img.flipRows();
            tex = create(img.width, img.height, img.rgba.data());
        }
    } else {
        Log::error("texture: id " + std::to_string(id) + " was never registered; drawn untextured");
    }
    // A source with neither path nor pixels also arrives here with 0: it is not counted, but it is
    // remembered.
    if (tex) ++uploads;
    textures_.emplace(id, tex);
    return tex ? tex : white_;
}

} // namespace sb
