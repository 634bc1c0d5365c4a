/*
 * Turns the camera into matrices and screen points, and fills the frame's draw lists. The add
 * methods append an item, set the fields passed in and return it by reference so the caller can
 * set the rest. Text and line points go into shared pools, and items hold offsets into them, which
 * stay good while the pools grow but not past reset().
 */
#include "engine/draw/RenderFrame.h"

namespace sb {

Mat4 RenderCamera::viewMatrix() const {
    // Inverse of a rotation-translation: transpose the rotation, rotate back the offset.
    Quat inv = rotation.normalized().inverse();
    // A point p becomes inv * (p - position): with an unrotated eye at (0, 0, -10), the world
    // origin lands at view z = 10.
    return Mat4::trs(inv * -position, inv, Vec3::one());
}

Mat4 RenderCamera::projectionMatrix(float aspect) const {
    // The negated test also catches NaN, which a 0 x 0 target gives.
    if (!(aspect > 0)) aspect = 1;
    if (orthographic) return Mat4::orthographic(orthographicSize, aspect, nearClip, farClip);
    return Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

Vec3 RenderCamera::worldToScreen(Vec3 world, float width, float height) const {
    Vec3 view = viewMatrix().transformPoint(world);
    Vec4 clip = projectionMatrix(width / height).transform(Vec4{view.x, view.y, view.z, 1});
    // In perspective, w is 0 for a point level with the eye, so a tiny divisor is used there. A
    // point behind the eye still gets an x and y; its negative z tells it apart.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w * 0.5f + 0.5f) * width, (clip.y / w * 0.5f + 0.5f) * height, view.z};
}

void RenderFrame::reset() {
    meshes.clear();
    lines.clear();
    linePoints.clear();
    particles.clear();
    overlayParticles.clear();
    worldTexts.clear();
    ui.clear();
    guiLabels.clear();
    textPool.clear();
}

TextSpan RenderFrame::storeText(std::string_view utf8) {
    TextSpan span{uint32_t(textPool.size()), uint32_t(utf8.size())};
    textPool.append(utf8);
    return span;
}

std::string_view RenderFrame::text(TextSpan span) const {
    // substr throws when the offset is past the end, as a span kept over reset() can be; a length
    // that is too long is merely cut.
    if (span.offset > textPool.size()) return {};
    return std::string_view(textPool).substr(span.offset, span.length);
}

// The reference holds until the next addMesh(), which may move the vector's storage; the other add
// methods and their lists work alike.
MeshDraw& RenderFrame::addMesh(const MeshData* mesh, uint32_t version, const Mat4& world,
                               const RenderMaterial& material) {
    MeshDraw& d = meshes.emplace_back();
    d.mesh = mesh;
    d.meshVersion = version;
    d.world = world;
    d.material = material;
    return d;
}

LineStrip& RenderFrame::addLineStrip(std::span<const Vec3> points, float width, ColorRgba color) {
    LineStrip& l = lines.emplace_back();
    // Read before the points are appended: with 10 already pooled, 3 new ones give the range 10 to
    // 13, end excluded.
    l.firstPoint = uint32_t(linePoints.size());
    l.pointCount = uint32_t(points.size());
    l.width = width;
    l.color = color;
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    return l;
}

ParticleQuad& RenderFrame::addParticle(Vec3 position, float size, ColorRgba color, bool overInterface) {
    ParticleQuad& p = (overInterface ? overlayParticles : particles).emplace_back();
    p.position = position;
    p.size = size;
    p.color = color;
    return p;
}

WorldText& RenderFrame::addWorldText(Vec3 position, std::string_view utf8, float size, ColorRgba color) {
    TextSpan span = storeText(utf8);
    WorldText& t = worldTexts.emplace_back();
    t.position = position;
    t.text = span;
    t.size = size;
    t.color = color;
    return t;
}

UiDraw& RenderFrame::addUiRect(ScreenRect rect, ColorRgba color) {
    UiDraw& d = ui.emplace_back();
    d.kind = UiKind::Rect;
    d.rect = rect;
    d.color = color;
    return d;
}

UiDraw& RenderFrame::addUiImage(ScreenRect rect, ColorRgba color, TextureId texture) {
    UiDraw& d = ui.emplace_back();
    d.kind = UiKind::Image;
    d.rect = rect;
    d.color = color;
    d.texture = texture;
    return d;
}

UiDraw& RenderFrame::addUiText(ScreenRect rect, std::string_view utf8, float fontSize, ColorRgba color,
                               TextAlignH alignH, TextAlignV alignV, bool wrap) {
    TextSpan span = storeText(utf8);
    UiDraw& d = ui.emplace_back();
    d.kind = UiKind::Text;
    d.rect = rect;
    d.color = color;
    d.text = span;
    d.fontSize = fontSize;
    d.alignH = alignH;
    d.alignV = alignV;
    d.wrap = wrap;
    return d;
}

GuiLabel& RenderFrame::addGuiLabel(Vec2 point, std::string_view utf8, float fontSize, ColorRgba color) {
    TextSpan span = storeText(utf8);
    GuiLabel& g = guiLabels.emplace_back();
    g.point = point;
    g.text = span;
    g.fontSize = fontSize;
    g.color = color;
    return g;
}

} // namespace sb
