/*
 * Turns corner quads, interface rectangles and partly filled images into plain vertex lists, three
 * vertices to a triangle with no indices. The append functions only add to the end of the caller's
 * vector, so many items can share one. An image settles its fill first, takes the linear or radial
 * path, and is rotated last, in place, from the index where its own vertices begin. No state is
 * kept between calls.
 */
#include "engine/render_gl/UiGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sb {
namespace {

// The outline fields keep their defaults of 0, so a caller that wants an outline sets them on the
// vertices afterwards.
QuadVertex vertex(float x, float y, float z, float u, float v, ColorRgba c, QuadMode mode) {
    QuadVertex q;
    q.x = x, q.y = y, q.z = z, q.u = u, q.v = v;
    q.r = c.r, q.g = c.g, q.b = c.b, q.a = c.a;
    q.mode = float(int(mode));
    return q;
}

// A point of the rect given in its own 0..1 coordinates, with matching uv.
QuadVertex rectPoint(const UiDraw& d, float s, float t) {
    return vertex(d.rect.x + s * d.rect.width, d.rect.y + t * d.rect.height, 0, d.uvRect.x + s * d.uvRect.width,
                  d.uvRect.y + t * d.uvRect.height, d.color, QuadMode::Textured);
}

// Position and uv are cut by the same fractions, so a partial fill crops the picture instead of
// squeezing it: 0.25 from the right keeps s from 0.75 to 1.
void appendLinear(std::vector<QuadVertex>& out, const UiDraw& d, float fill) {
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    if (d.fillMethod == FillMethod::Horizontal) {
        if (d.fillOrigin == FillOrigin::Right) s0 = 1 - fill;
        else s1 = fill;
    } else {
        if (d.fillOrigin == FillOrigin::Top) t0 = 1 - fill;
        else t1 = fill;
    }
    const QuadVertex bl = rectPoint(d, s0, t0), br = rectPoint(d, s1, t0), tr = rectPoint(d, s1, t1),
                     tl = rectPoint(d, s0, t1);
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

// Where the ray from the centre at `degrees` leaves the square [-1, 1]^2.
void squareEdgePoint(float degrees, float& x, float& y) {
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    // The larger of the two is at least about 0.707, so this never divides by zero; at 45 degrees
    // it stretches (0.707, 0.707) to the corner (1, 1).
    const float k = 1.0f / std::max(std::fabs(c), std::fabs(s));
    x = c * k;
    y = s * k;
}

// A clock-hand sweep: the angle grows linearly with the fill, measured in the
// rect's own 0..1 space (so a quarter fill is always one quadrant).
void appendRadial(std::vector<QuadVertex>& out, const UiDraw& d, float fill) {
    float start = 90;
    if (d.fillOrigin == FillOrigin::Right) start = 0;
    if (d.fillOrigin == FillOrigin::Bottom) start = 270;
    if (d.fillOrigin == FillOrigin::Left) start = 180;
    const float dir = d.fillClockwise ? -1.0f : 1.0f;
    const float sweep = fill * 360.0f;
    // Sweep offsets at which the boundary turns a corner, between start and end.
    std::array<float, 6> stops{};
    // Six places are enough: the start, at most four corners and the end. A quarter fill clockwise
    // from the top has stops 0, 45 and 90, which makes two triangles.
    int count = 0;
    stops[count++] = 0;
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // fmod keeps the sign of its dividend, so 720 is added to bring negative differences into
        // 0..360.
        float offset = std::fmod((corner - start) * dir + 720.0f, 360.0f);
        // A corner exactly on either end is left out, as it would only add a triangle without
        // area.
        if (!(offset > 0 && offset < sweep)) continue;
        int at = count++; // insertion keeps the stops in sweep order
        while (at > 1 && stops[at - 1] > offset) stops[at] = stops[at - 1], --at;
        stops[at] = offset;
    }
    stops[count++] = sweep;
    const QuadVertex centre = rectPoint(d, 0.5f, 0.5f);
    for (int i = 0; i + 1 < count; ++i) {
        float x0, y0, x1, y1;
        squareEdgePoint(start + dir * stops[i], x0, y0);
        squareEdgePoint(start + dir * stops[i + 1], x1, y1);
        // The winding follows the sweep direction: a clockwise fill gives clockwise triangles.
        out.push_back(centre);
        out.push_back(rectPoint(d, 0.5f + 0.5f * x0, 0.5f + 0.5f * y0));
        out.push_back(rectPoint(d, 0.5f + 0.5f * x1, 0.5f + 0.5f * y1));
    }
}

} // namespace

void appendQuad(std::vector<QuadVertex>& out, const Vec3 c[4], const ScreenRect& uv, ColorRgba color, QuadMode mode) {
    const QuadVertex bl = vertex(c[0].x, c[0].y, c[0].z, uv.x, uv.y, color, mode);
    const QuadVertex br = vertex(c[1].x, c[1].y, c[1].z, uv.right(), uv.y, color, mode);
    const QuadVertex tr = vertex(c[2].x, c[2].y, c[2].z, uv.right(), uv.top(), color, mode);
    const QuadVertex tl = vertex(c[3].x, c[3].y, c[3].z, uv.x, uv.top(), color, mode);
    out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

void appendUiImage(std::vector<QuadVertex>& out, const UiDraw& item) {
    // Written as a negated test so that a NaN size is turned away too.
    if (!(item.rect.width > 0) || !(item.rect.height > 0)) return;
    const float fill = item.kind == UiKind::Image ? (std::isfinite(item.fill) ? clamp01(item.fill) : 0.0f) : 1.0f;
    if (fill <= 0) return;
    const size_t first = out.size();
    if (fill >= 1 || item.fillMethod != FillMethod::Radial) {
        UiDraw whole = item;
        // A full image is one plain quad whatever its fill method, radial included.
        if (fill >= 1) whole.fillMethod = FillMethod::Horizontal, whole.fillOrigin = FillOrigin::Left;
        appendLinear(out, whole, fill);
    } else {
        appendRadial(out, item, fill);
    }
    if (item.rotation != 0 && std::isfinite(item.rotation)) {
        const Vec2 pivot{item.rect.x + item.pivot.x * item.rect.width, item.rect.y + item.pivot.y * item.rect.height};
        rotateVertices(out, first, pivot, item.rotation);
    }
}

void rotateVertices(std::vector<QuadVertex>& out, size_t first, Vec2 pivot, float degrees) {
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    // Both offsets are taken before x is overwritten, since the new y needs the old x.
    for (size_t i = first; i < out.size(); ++i) {
        const float dx = out[i].x - pivot.x, dy = out[i].y - pivot.y;
        out[i].x = pivot.x + dx * c - dy * s;
        out[i].y = pivot.y + dx * s + dy * c;
    }
}

float trianglesArea(const std::vector<QuadVertex>& out, size_t first, size_t end) {
    // The clamp lets the default end mean the whole list; leftover vertices short of a triangle
    // are ignored, and overlapping triangles count twice.
    end = std::min(end, out.size());
    float area = 0;
    for (size_t i = first; i + 2 < end; i += 3) {
        const QuadVertex &a = out[i], &b = out[i + 1], &c = out[i + 2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

} // namespace sb
