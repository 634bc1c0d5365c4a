/*
 * Draws a RenderFrame into the context's target in a fixed order: opaque meshes, solid lines,
 * see-through meshes, then see-through lines, particles and world texts, and last the interface on
 * top. Meshes are drawn one by one from the mesh cache, while the rest becomes quads in one shared
 * batcher that drawQuads() flushes whenever the matrix or GL state has to change. setup() runs
 * once at construction, and draw() does nothing but reset the statistics if the programs did not
 * build. The depth, order and entry lists are scratch shared between the steps, each of which
 * refills what it uses.
 */
#include "engine/render_gl/Renderer.h"

#include "engine/core/Log.h"
#include "engine/draw/TextLayout.h"
#include "engine/render_gl/GlFunctions.h"
#include "engine/render_gl/GlMeshCache.h"
#include "engine/render_gl/GlProgram.h"
#include "engine/render_gl/GlQuadBatcher.h"
#include "engine/render_gl/GlTextureCache.h"
#include "engine/render_gl/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

// World texts are laid out at this em size and then scaled into the world.
constexpr float kWorldTextEm = 64;

// Maps pixels with the origin at the bottom left to clip space: on a 1080 wide target x = 0 gives
// -1, 540 gives 0 and 1080 gives 1.
Mat4 screenProjection(int width, int height) {
    Mat4 m;
    m.at(0, 0) = 2.0f / float(width);
    m.at(1, 1) = 2.0f / float(height);
    m.at(0, 3) = -1;
    m.at(1, 3) = -1;
    return m;
}

// Inverse transpose of the upper 3x3, so normals stay perpendicular under
// non-uniform scale.
void normalMatrix(const Mat4& world, float out[9]) {
    const Mat4 inv = world.inverse();
    // GL reads the array column by column, so storing inv's row c as column c does the
    // transposing. A scale of 2 along x becomes 0.5 for normals.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

} // namespace

// Member order matters: gl comes before the programs and caches that refer to it, and members are
// destroyed in reverse, so the atlases go before the fonts they refer to.
struct Renderer::Impl {
    GlContext& context;
    const GlFunctions& gl;
    GlProgram meshProgram;
    GlProgram quadProgram;
    GlMeshCache meshes;
    GlTextureCache textures;
    GlQuadBatcher quads;
    FontFace regular, bold;
    std::unique_ptr<GlyphAtlas> regularAtlas, boldAtlas;
    TextLayout layout;
    RendererOptions options;
    RenderStats stats;
    // The clock for the mesh cache; it moves only in draw(), so time without drawing does not age
    // entries.
    uint64_t frameNumber = 0;
    bool ready = false;
    bool reportedNullMesh = false;

    // Uniform locations.
    GLint uMeshViewProj = -1, uWorld = -1, uNormalMatrix = -1, uUvTransform = -1, uColor = -1, uEmission = -1,
          uLit = -1, uToLight = -1, uLightColor = -1, uAmbient = -1, uMeshTexture = -1;
    GLint uQuadViewProj = -1, uQuadTexture = -1;

    // Per-frame scratch, kept to avoid allocating in steady frames.
    std::vector<uint32_t> order;
    // Indexed by an item's place in the frame's list, not by its place in the sorted order.
    std::vector<float> depth;
    std::vector<const GlMeshCache::Entry*> entries;
    Mat4 view, viewProj;
    Vec3 cameraPosition, cameraRight, cameraUp, cameraForward;
    bool orthographic = false;

    Impl(GlContext& ctx, const RendererOptions& opts)
        : context(ctx), gl(ctx.gl()), meshProgram(gl), quadProgram(gl), meshes(gl), textures(gl), quads(gl),
          options(opts) {}

    void setup();
    void drawMeshes(const RenderFrame& frame, bool transparent);
    void drawMesh(const MeshDraw& d, const GlMeshCache::Entry& e);
    const GlMeshCache::Entry* entryFor(const MeshDraw& d);
    void appendLine(const RenderFrame& frame, const LineStrip& line);
    void appendParticles(const std::vector<ParticleQuad>& particles);
    void appendWorldText(const RenderFrame& frame, const WorldText& t);
    void appendUiText(std::string_view text, const ScreenRect& rect, const TextStyle& style, bool boldFace,
                      ColorRgba color, ColorRgba outlineColor = {0, 0, 0, 0}, float outline = 0);
    void drawQuads(const Mat4& matrix);
    // Null when that font did not load; callers test for it and leave the text out.
    GlyphAtlas* atlas(bool boldFace) { return boldFace ? boldAtlas.get() : regularAtlas.get(); }
};

void Renderer::Impl::setup() {
    context.makeCurrent();
    // When either program fails, ready stays false and draw() returns early.
    if (!meshProgram.build(ShaderProgramKind::Mesh, context.api()) ||
        !quadProgram.build(ShaderProgramKind::Quad, context.api()))
        return;
    // A missing uniform gives -1, which the glUniform calls ignore without an error.
    uMeshViewProj = meshProgram.uniform("uViewProj");
    uWorld = meshProgram.uniform("uWorld");
    uNormalMatrix = meshProgram.uniform("uNormalMatrix");
    uUvTransform = meshProgram.uniform("uUvTransform");
    uColor = meshProgram.uniform("uColor");
    uEmission = meshProgram.uniform("uEmission");
    uLit = meshProgram.uniform("uLit");
    uToLight = meshProgram.uniform("uToLight");
    uLightColor = meshProgram.uniform("uLightColor");
    uAmbient = meshProgram.uniform("uAmbient");
    uMeshTexture = meshProgram.uniform("uTexture");
    uQuadViewProj = quadProgram.uniform("uViewProj");
    uQuadTexture = quadProgram.uniform("uTexture");
    // A font that does not load costs only its own text; the renderer still becomes ready.
    if (regular.load(options.fontPath)) regularAtlas = std::make_unique<GlyphAtlas>(gl, regular);
    if (bold.load(options.boldFontPath)) boldAtlas = std::make_unique<GlyphAtlas>(gl, bold);
    ready = true;
}

const GlMeshCache::Entry* Renderer::Impl::entryFor(const MeshDraw& d) {
    if (!d.mesh) {
        // Reported once in the renderer's lifetime, but counted as skipped each time.
        if (!reportedNullMesh) Log::error("mesh draw without a mesh; skipped");
        reportedNullMesh = true;
        ++stats.meshesSkipped;
        return nullptr;
    }
    const GlMeshCache::Entry& e = meshes.get(*d.mesh, d.meshVersion, frameNumber, stats.meshUploads);
    // A negative subMesh passes this test and stands for the whole mesh in drawMesh().
    if (!e.usable || d.subMesh >= int(e.subMeshes.size())) {
        ++stats.meshesSkipped;
        return nullptr;
    }
    return &e;
}

void Renderer::Impl::drawMesh(const MeshDraw& d, const GlMeshCache::Entry& e) {
    const RenderMaterial& m = d.material;
    float normals[9];
    normalMatrix(d.world, normals);
    gl.glUniformMatrix4fv(uWorld, 1, GL_FALSE, d.world.m);
    gl.glUniformMatrix3fv(uNormalMatrix, 1, GL_FALSE, normals);
    // Opaque meshes are drawn with blending off, so their alpha would land in the target as it is;
    // 1 is sent instead of the material's own value.
    gl.glUniform4f(uColor, m.color.r, m.color.g, m.color.b, m.transparent ? m.color.a : 1.0f);
    gl.glUniform3f(uEmission, m.emission.r * m.emissionStrength, m.emission.g * m.emissionStrength,
                   m.emission.b * m.emissionStrength);
    gl.glUniform1i(uLit, m.lit ? 1 : 0);
    // Scale goes in the first two components and offset in the last two.
    gl.glUniform4f(uUvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    // May upload the picture on first use; it binds to unit 0, which drawMeshes() made active.
    gl.glBindTexture(GL_TEXTURE_2D, textures.get(m.texture, stats.textureUploads));
    gl.glBindVertexArray(e.vao);
    // Sub-meshes are contiguous in the index buffer, so one call from 0 covers them all.
    uint32_t first = 0, count = uint32_t(e.indexCount);
    if (d.subMesh >= 0) first = e.subMeshes[size_t(d.subMesh)].first, count = e.subMeshes[size_t(d.subMesh)].count;
    if (count > 0) {
        // With a buffer bound, GL takes the pointer as a byte offset: index 6 is byte 24.
        gl.glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(size_t(first) * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    // An empty sub-mesh counts as drawn although it made no draw call.
    ++stats.meshesDrawn;
}

// Runs once per frame for each value of transparent. The shared uniforms are set again each time
// because quads are drawn with another program in between.
void Renderer::Impl::drawMeshes(const RenderFrame& frame, bool transparent) {
    meshProgram.use();
    gl.glUniformMatrix4fv(uMeshViewProj, 1, GL_FALSE, viewProj.m);
    gl.glUniform1i(uMeshTexture, 0);
    const DirectionalLight& light = frame.light;
    Vec3 toLight = -light.direction.normalized();
    // A direction that cannot be normalized to finite numbers falls back to light from straight
    // above.
    if (!toLight.isFinite()) toLight = Vec3::up();
    gl.glUniform3f(uToLight, toLight.x, toLight.y, toLight.z);
    gl.glUniform3f(uLightColor, light.color.r * light.intensity, light.color.g * light.intensity,
                   light.color.b * light.intensity);
    gl.glUniform3f(uAmbient, light.ambient.r, light.ambient.g, light.ambient.b);
    gl.glActiveTexture(GL_TEXTURE0);
    // A sampler object overrides the texture's own filter and wrap settings, and it stays bound
    // until drawQuads() binds the clamping one.
    gl.glBindSampler(0, textures.repeatSampler());

    if (!transparent) {
        // List order is enough here, since the depth test sorts out what is in front.
        for (const MeshDraw& d : frame.meshes)
            if (!d.material.transparent)
                if (const GlMeshCache::Entry* e = entryFor(d)) drawMesh(d, *e);
        return;
    }
    // See-through meshes far to near, by the depth of their bounds' centre.
    // Cache entries keep their address while others are added, so they can be held here.
    order.clear();
    depth.assign(frame.meshes.size(), 0.0f);
    entries.assign(frame.meshes.size(), nullptr);
    for (uint32_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        if (!d.material.transparent) continue;
        entries[i] = entryFor(d);
        if (!entries[i]) continue;
        // The centre goes from mesh space to world space to view space, where a larger z is
        // farther away.
        depth[i] = view.transformPoint(d.world.transformPoint(entries[i]->boundsCenter)).z;
        order.push_back(i);
    }
    // Equal depths fall back to list order, so they do not swap between frames: depths 5, 9, 5
    // draw as 1, 0, 2.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return depth[a] != depth[b] ? depth[a] > depth[b] : a < b; });
    for (uint32_t i : order) drawMesh(frame.meshes[i], *entries[i]);
}

void Renderer::Impl::appendLine(const RenderFrame& frame, const LineStrip& line) {
    // A strip with fewer than two points, a width that is not positive (NaN included) or a range
    // past the end of linePoints is dropped whole.
    if (line.pointCount < 2 || !(line.width > 0) || size_t(line.firstPoint) + line.pointCount > frame.linePoints.size())
        return;
    const Vec3* p = frame.linePoints.data() + line.firstPoint;
    const size_t n = line.pointCount;
    const float half = line.width * 0.5f;
    // The ribbon's half-width offset at point i: across the line, in the plane facing the camera.
    const auto side = [&](size_t i) {
        // Inner points take the direction from their previous to their next neighbour, and the
        // ends use their single segment. With three points, point 1 uses p[2] - p[0] and point 0
        // uses p[1] - p[0].
        const Vec3 tangent = (p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]).normalized();
        // An orthographic camera sees along parallel rays, so its position must not tilt the
        // ribbon.
        const Vec3 toCamera = orthographic ? -cameraForward : (cameraPosition - p[i]).normalized();
        Vec3 s = Vec3::cross(tangent, toCamera);
        // The cross product vanishes where the line points straight at the camera or two points
        // coincide; the camera's up vector then stands in.
        s = s.sqrLength() > 1e-12f ? s.normalized() : cameraUp;
        return s * half;
    };
    std::vector<QuadVertex>& out = quads.vertices();
    // Neighbouring segments share the offset at their common point, so the ribbon has no gap at a
    // bend. A strip of n points makes n - 1 quads.
    Vec3 s0 = side(0);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 s1 = side(i + 1);
        const Vec3 corners[4] = {p[i] - s0, p[i + 1] - s1, p[i + 1] + s1, p[i] + s0};
        appendQuad(out, corners, ScreenRect{0, 0, 1, 1}, line.color);
        s0 = s1;
    }
}

void Renderer::Impl::appendParticles(const std::vector<ParticleQuad>& particles) {
    order.clear();
    depth.assign(particles.size(), 0.0f);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        const ParticleQuad& q = particles[i];
        // A NaN depth would break the ordering that std::sort relies on, so such positions are
        // dropped before sorting.
        if (!(q.size > 0) || !q.position.isFinite()) continue;
        // Distance along the view direction, not straight-line distance from the camera.
        depth[i] = Vec3::dot(q.position - cameraPosition, cameraForward);
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return depth[a] != depth[b] ? depth[a] > depth[b] : a < b; });
    for (uint32_t i : order) {
        const ParticleQuad& q = particles[i];
        // Depth order comes before batching: particles with alternating textures split into one
        // run per change.
        quads.use(textures.get(q.texture, stats.textureUploads));
        const float a = q.rotation * kDegToRad, c = std::cos(a), s = std::sin(a), h = q.size * 0.5f;
        // Turns the camera's axes by the rotation, so the quad keeps facing the camera. At 90
        // degrees r points along the camera's up and u along its left, a counterclockwise turn on
        // screen.
        const Vec3 r = (cameraRight * c + cameraUp * s) * h, u = (cameraUp * c - cameraRight * s) * h;
        const Vec3 corners[4] = {q.position - r - u, q.position + r - u, q.position + r + u, q.position - r + u};
        appendQuad(quads.vertices(), corners, ScreenRect{0, 0, 1, 1}, q.color);
        ++stats.particlesDrawn;
    }
}

void Renderer::Impl::appendWorldText(const RenderFrame& frame, const WorldText& t) {
    GlyphAtlas* a = atlas(t.bold);
    if (!a || !(t.size > 0)) return;
    // Always laid out at one em size, without wrapping; the size in the world comes from k below.
    TextStyle style{kWorldTextEm, TextAlignH::Center, TextAlignV::Middle, false, 1};
    layout.layout(t.bold ? bold : regular, frame.text(t.text), ScreenRect{}, style);
    quads.use(a->texture());
    std::vector<QuadVertex>& out = quads.vertices();
    const size_t first = out.size();
    stats.glyphsDrawn += a->appendText(out, layout.glyphs(), kWorldTextEm, t.color);
    // For a size of 0.5, k is 1/128, so a corner 64 layout pixels from the origin ends 0.5 world
    // units from the text's position.
    const float k = t.size / kWorldTextEm;
    bool inView = true;
    for (size_t i = first; i < out.size(); ++i) {
        const Vec3 w = t.position + cameraRight * (out[i].x * k) + cameraUp * (out[i].y * k);
        out[i].x = w.x, out[i].y = w.y, out[i].z = w.z;
        // A corner is on screen when w is positive and x and y lie within -w to w: with w = 2, x =
        // -1.5 passes and 2.5 fails. The quads include the padding round the glyphs, so that has
        // to fit as well.
        const Vec4 c = viewProj.transform(Vec4{w.x, w.y, w.z, 1});
        inView = inView && c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w;
    }
    // A label is read whole or not at all: one cut by the screen's edge, or behind
    // the camera, is left out.
    if (!inView) out.resize(first);
}

void Renderer::Impl::appendUiText(std::string_view text, const ScreenRect& rect, const TextStyle& style, bool boldFace,
                                  ColorRgba color, ColorRgba outlineColor, float outline) {
    GlyphAtlas* a = atlas(boldFace);
    if (!a || !(style.fontSize > 0)) return;
    // The caller must already have opened a run with this atlas's texture, as no run is chosen
    // here.
    layout.layout(boldFace ? bold : regular, text, rect, style);
    stats.glyphsDrawn += a->appendText(quads.vertices(), layout.glyphs(), style.fontSize, color, outlineColor, outline);
}

// Ends a batch: what has been gathered is drawn with one matrix under the depth, blend and cull
// state set at this moment, and the batcher is emptied for the next group.
void Renderer::Impl::drawQuads(const Mat4& matrix) {
    quadProgram.use();
    gl.glUniformMatrix4fv(uQuadViewProj, 1, GL_FALSE, matrix.m);
    gl.glUniform1i(uQuadTexture, 0);
    gl.glBindSampler(0, textures.clampSampler());
    stats.drawCalls += quads.draw();
    quads.clear();
}

// The caches create GL objects as they are built, so the context must be
// current before the first member is.
static GlContext& madeCurrent(GlContext& context) {
    context.makeCurrent();
    return context;
}

Renderer::Renderer(GlContext& context, const RendererOptions& options)
    : impl_(std::make_unique<Impl>(madeCurrent(context), options)) {
    impl_->setup();
}

// The body runs before impl_ is destroyed, so the GL deletions in the caches reach the right
// context. The context must therefore outlive the renderer.
Renderer::~Renderer() { impl_->context.makeCurrent(); }

bool Renderer::ready() const { return impl_->ready; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::releaseMesh(const MeshData* mesh) {
    // Releasing deletes GL objects, and another context may be current when the caller gets here.
    impl_->context.makeCurrent();
    impl_->meshes.release(mesh);
}
size_t Renderer::cachedMeshCount() const { return impl_->meshes.size(); }
const FontFace& Renderer::font(bool bold) const { return bold ? impl_->bold : impl_->regular; }
GlContext& Renderer::context() { return impl_->context; }

bool Renderer::writePng(const std::string& path) { return impl_->context.writePng(path); }

void Renderer::draw(const RenderFrame& frame) {
    Impl& r = *impl_;
    // Reset even when not ready, so old numbers do not linger.
    r.stats = RenderStats{};
    if (!r.ready) return;
    ++r.frameNumber;
    const GlFunctions& gl = r.gl;
    GlContext& ctx = r.context;
    // Makes the context current as well, which the direct GL calls below depend on.
    ctx.bindTarget();

    const RenderCamera& cam = frame.camera;
    const Quat rot = cam.rotation.normalized();
    r.view = cam.viewMatrix();
    // The view is applied first, then the projection, whose aspect is that of the target rather
    // than of a window.
    r.viewProj = cam.projectionMatrix(float(ctx.width()) / float(ctx.height())) * r.view;
    r.cameraPosition = cam.position;
    r.cameraRight = rot * Vec3::right();
    r.cameraUp = rot * Vec3::up();
    r.cameraForward = rot * Vec3::forward();
    r.orthographic = cam.orthographic;

    // glClear obeys both the scissor rectangle and the depth mask, so both are reset before
    // clearing.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDepthMask(GL_TRUE);
    const ColorRgba& c = frame.clearColor;
    gl.glClearColor(c.r, c.g, c.b, c.a);
    // Depth is cleared in either case; without clearBackground the new frame is drawn over the
    // colours already there.
    gl.glClear(GL_DEPTH_BUFFER_BIT | (frame.clearBackground ? GL_COLOR_BUFFER_BIT : 0));

    // Opaque meshes. Our world is left-handed and so is GL's window space, so
    // the clockwise-from-outside winding of our meshes is the front face.
    gl.glEnable(GL_DEPTH_TEST);
    // At equal depth the later mesh wins.
    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_CULL_FACE);
    gl.glFrontFace(GL_CW);
    gl.glCullFace(GL_BACK);
    gl.glDisable(GL_BLEND);
    r.drawMeshes(frame, false);

    // Blending from here on; destination alpha stays opaque.
    gl.glEnable(GL_BLEND);
    // Alpha is added with factor 1: a source of 0.3 over 1 gives 0.3 + 0.7 = 1, where the colour
    // factors would give 0.79.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Solid lines hide what is behind them, like opaque meshes.
    gl.glDisable(GL_CULL_FACE);
    // appendLine() chooses no texture, so a run has to be open before it is called.
    r.quads.use(r.textures.white());
    for (const LineStrip& l : frame.lines)
        if (l.color.a >= 1) r.appendLine(frame, l);
    // Flushed while depth writes are still on; drawn later, these lines would not hide the
    // see-through things behind them.
    r.drawQuads(r.viewProj);

    gl.glEnable(GL_CULL_FACE);
    // From here on things are still hidden by solid ones but leave no depth, so they do not cut
    // holes into each other.
    gl.glDepthMask(GL_FALSE);
    r.drawMeshes(frame, true);

    // See-through lines, particles (far to near) and world texts.
    gl.glDisable(GL_CULL_FACE);
    // Lines, particles and texts share one batch and blend in that order; only the particles are
    // sorted by depth.
    r.quads.use(r.textures.white());
    for (const LineStrip& l : frame.lines)
        if (l.color.a < 1) r.appendLine(frame, l);
    r.appendParticles(frame.particles);
    for (const WorldText& t : frame.worldTexts) r.appendWorldText(frame, t);
    r.drawQuads(r.viewProj);

    // The interface in list order, the overlay particles, then the immediate-mode
    // GUI, over everything.
    gl.glDisable(GL_DEPTH_TEST);
    // With the depth test off, later items cover earlier ones.
    for (const UiDraw& item : frame.ui) {
        const ScreenRect* clip = item.clip ? &item.clipRect : nullptr;
        if (item.kind == UiKind::Text) {
            GlyphAtlas* a = r.atlas(item.bold);
            if (!a) continue;
            r.quads.use(a->texture(), clip);
            // Remembers where this item starts, so the rotation leaves earlier items alone.
            const size_t first = r.quads.vertices().size();
            TextStyle style{item.fontSize, item.alignH, item.alignV, item.wrap, item.lineSpacing};
            r.appendUiText(frame.text(item.text), item.rect, style, item.bold, item.color, item.outlineColor,
                           item.outline);
            if (item.rotation != 0 && std::isfinite(item.rotation))
                rotateVertices(
                    r.quads.vertices(), first,
                    {item.rect.x + item.pivot.x * item.rect.width, item.rect.y + item.pivot.y * item.rect.height},
                    item.rotation);
        } else {
            // Kinds other than text and image use the white texture.
            const TextureId tex = item.kind == UiKind::Image ? item.texture : kNoTexture;
            r.quads.use(r.textures.get(tex, r.stats.textureUploads), clip);
            appendUiImage(r.quads.vertices(), item);
        }
    }
    // A batch has one matrix, so the interface so far goes out in screen space before the
    // particles are drawn with the camera's.
    if (!frame.overlayParticles.empty()) {
        // Seen through the world camera but over the interface: nothing of the
        // world hides them, no panel dims them.
        r.drawQuads(screenProjection(ctx.width(), ctx.height()));
        // Particles choose their own textures; if the first one differs, it takes over this empty
        // run.
        r.quads.use(r.textures.white());
        r.appendParticles(frame.overlayParticles);
        r.drawQuads(r.viewProj);
    }
    if (GlyphAtlas* a = r.atlas(false)) {
        r.quads.use(a->texture());
        for (const GuiLabel& label : frame.guiLabels) {
            TextStyle style{label.fontSize, TextAlignH::Left, TextAlignV::Top, false, 1};
            // The rectangle has no size, and with left and top alignment only its corner places
            // the label.
            r.appendUiText(frame.text(label.text), ScreenRect{label.point.x, label.point.y, 0, 0}, style, false,
                           label.color);
        }
    }
    r.drawQuads(screenProjection(ctx.width(), ctx.height()));

    // Puts back what was changed, so that a later depth clear works and the sampler does not
    // override other textures on unit 0.
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glBindSampler(0, 0);
    // Checked after drawing, when the held entry pointers are no longer read. With a limit of 50,
    // a mesh last drawn in frame 10 is overdue from frame 61 and freed in frame 64.
    if (r.frameNumber % 64 == 0) r.meshes.evictIdle(r.frameNumber, r.options.meshIdleFrames);
    // Nothing presents an off-screen target, so nothing would ever wait for its
    // frames: the driver would queue every frame's commands and streamed buffers
    // without end. Finish each one here, as a swap does for a window.
    if (ctx.headless()) ctx.finish();
}

} // namespace sb
