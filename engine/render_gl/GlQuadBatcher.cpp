/*
 * Gathers triangles in one vertex list, cut into runs by texture and clip, and draws them in the
 * order they were appended. Callers choose the state with use(), append through vertices(), then
 * call draw() and clear(). Vertices appended before the first use() belong to no run and are not
 * drawn.
 */
#include "engine/render_gl/GlQuadBatcher.h"

#include <cmath>
#include <cstddef>

namespace sb {

GlQuadBatcher::GlQuadBatcher(const GlFunctions& gl) : gl_(gl) {
    gl_.glGenVertexArrays(1, &vao_);
    gl_.glGenBuffers(1, &vbo_);
    // The vertex array remembers the layout set below together with its buffer, so draw() binds it
    // without describing the attributes again.
    gl_.glBindVertexArray(vao_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(QuadVertex);
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
    gl_.glEnableVertexAttribArray(1);
    gl_.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
    gl_.glEnableVertexAttribArray(2);
    gl_.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
    gl_.glEnableVertexAttribArray(3);
    gl_.glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, mode)));
    gl_.glEnableVertexAttribArray(4);
    gl_.glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, outlineR)));
    gl_.glEnableVertexAttribArray(5);
    gl_.glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(QuadVertex, outline)));
    gl_.glBindVertexArray(0);
}

GlQuadBatcher::~GlQuadBatcher() {
    gl_.glDeleteVertexArrays(1, &vao_);
    gl_.glDeleteBuffers(1, &vbo_);
}

// Both vectors keep their capacity, so a steady load stops allocating.
void GlQuadBatcher::clear() {
    vertices_.clear();
    runs_.clear();
}

void GlQuadBatcher::use(GLuint texture, const ScreenRect* clip) {
    if (!runs_.empty()) {
        const Run& last = runs_.back();
        // Two unclipped runs match whatever their stored rectangles hold.
        const bool sameClip = clip ? (last.clip && last.clipRect == *clip) : !last.clip;
        if (last.texture == texture && sameClip) return;
        // A run that got no vertices is taken over rather than left empty.
        if (last.first == vertices_.size()) runs_.pop_back();
    }
    // The rectangle is copied, so the caller's clip need not outlive this call.
    runs_.push_back({texture, clip != nullptr, clip ? *clip : ScreenRect{}, vertices_.size()});
}

int GlQuadBatcher::draw() {
    if (vertices_.empty()) return 0;
    gl_.glBindVertexArray(vao_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each time, so the driver never waits for the previous draw.
    gl_.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(QuadVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
    gl_.glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        const Run& run = runs_[i];
        // A run ends where the next begins: starts at 0 and 6 with 18 vertices in all give draws
        // of 6 and 12.
        const size_t end = i + 1 < runs_.size() ? runs_[i + 1].first : vertices_.size();
        // The last run can be empty when nothing followed its use(), or when its vertices were
        // taken back.
        if (end <= run.first) continue;
        if (run.clip) {
            // Rounded outwards so that partly covered pixels stay in: left 10.4 and right 15.6
            // become 10 and 16, a width of 6.
            const GLint x = GLint(std::floor(run.clipRect.x)), y = GLint(std::floor(run.clipRect.y));
            const GLint r = GLint(std::ceil(run.clipRect.right())), t = GLint(std::ceil(run.clipRect.top()));
            gl_.glEnable(GL_SCISSOR_TEST);
            // glScissor rejects a negative size, so an inverted rectangle becomes an empty one.
            gl_.glScissor(x, y, r > x ? r - x : 0, t > y ? t - y : 0);
        } else {
            gl_.glDisable(GL_SCISSOR_TEST);
        }
        gl_.glBindTexture(GL_TEXTURE_2D, run.texture);
        gl_.glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(end - run.first));
        ++calls;
    }
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glBindVertexArray(0);
    return calls;
}

} // namespace sb
