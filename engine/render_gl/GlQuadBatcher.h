// Internal to the GL back end: collects QuadVertex triangles in runs that
// share a texture and a clip rectangle, then uploads them once and draws one
// call per run. Used for particles, line ribbons, world texts and interface.
#pragma once

#include "engine/render_gl/GlFunctions.h"
#include "engine/render_gl/UiGeometry.h"

#include <vector>

namespace sb {

class GlQuadBatcher {
public:
    explicit GlQuadBatcher(const GlFunctions& gl);
    ~GlQuadBatcher();
    GlQuadBatcher(const GlQuadBatcher&) = delete;
    GlQuadBatcher& operator=(const GlQuadBatcher&) = delete;

    void clear();
    // Vertices appended after use() belong to its texture and clip.
    std::vector<QuadVertex>& vertices() { return vertices_; }
    // Starts a new run unless the last one has the same texture and clip
    // (null: no clipping; a clip is a scissor rectangle in target pixels).
    void use(GLuint texture, const ScreenRect* clip = nullptr);
    // Uploads and draws every run with the quad program already in use;
    // returns the number of draw calls. Leaves scissoring off.
    int draw();

private:
    struct Run {
        GLuint texture;
        bool clip;
        ScreenRect clipRect;
        size_t first;
    };
    const GlFunctions& gl_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<QuadVertex> vertices_;
    std::vector<Run> runs_;
};

} // namespace sb
