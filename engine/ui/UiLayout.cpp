/*
 * Computes where interface elements land by handing a frame from the canvas down through each
 * parent to its child. placementOf finds the outermost enabled canvas; placeDown then climbs to it
 * by recursion and applies childPlacement on the way back. UiSystem's tree walk uses the same
 * childPlacement, so drawing, hit tests and single queries agree. No frame is cached here, so a
 * query costs one step for each level of the tree.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

#include <cmath>

namespace sb {

namespace {
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The transform's turn about Z, read from where it sends the X axis, so a stray
// tilt about X or Y does not flip the angle.
float zRotation(const SceneTransform& t) {
    Vec3 r = t.localRotation() * Vec3::right();
    // With the X axis turned to point along Z there is no angle to read in the plane, so it counts
    // as no turn.
    if (std::fabs(r.x) < 1e-9f && std::fabs(r.y) < 1e-9f) return 0;
    return std::atan2(r.y, r.x) * kRadToDeg;
}

bool placeDown(const SceneObject& object, const Canvas& top, Vec2 screen, UiPlacement& out) {
    // The canvas object ends the recursion with the whole screen as its frame; its own transform
    // and any UiRect on it are not read.
    if (&object == &top.object()) {
        out = canvasPlacement(top, screen);
        return true;
    }
    const SceneTransform* parent = object.transform().parent();
    if (!parent) return false;
    UiPlacement frame;
    // The result is built in `frame` and copied to `out` only on success, so a failed climb leaves
    // the caller's value untouched.
    if (!placeDown(parent->object(), top, screen, frame)) return false;
    out = childPlacement(frame, object);
    return true;
}
} // namespace

void UiPlacement::setRotation(float degrees) {
    rotation = degrees;
    float a = degrees * kDegToRad;
    cosR = std::cos(a);
    sinR = std::sin(a);
}

Vec2 UiPlacement::toScreen(Vec2 local) const {
    // Scale, then turn, then move; toLocal undoes these in the reverse order, so the two must
    // change together.
    Vec2 s = mul(local, scale);
    return {origin.x + s.x * cosR - s.y * sinR, origin.y + s.x * sinR + s.y * cosR};
}

Vec2 UiPlacement::toLocal(Vec2 screenPoint) const {
    Vec2 d = screenPoint - origin;
    Vec2 r{d.x * cosR + d.y * sinR, -d.x * sinR + d.y * cosR};
    return {scale.x != 0 ? r.x / scale.x : 0, scale.y != 0 ? r.y / scale.y : 0};
}

bool UiPlacement::contains(Vec2 screenPoint) const {
    // toLocal maps every point to the pivot on a zero scale, which would make a collapsed element
    // contain the whole screen.
    if (scale.x == 0 || scale.y == 0) return false;
    Vec2 l = toLocal(screenPoint);
    // A small tolerance keeps points computed on an edge (a rect's own corner) inside.
    constexpr float eps = 1e-3f;
    return l.x >= rectMin.x - eps && l.x <= rectMax.x + eps && l.y >= rectMin.y - eps && l.y <= rectMax.y + eps;
}

Vec2 UiPlacement::screenSize() const {
    Vec2 s = size();
    return {s.x * std::fabs(scale.x), s.y * std::fabs(scale.y)};
}

float canvasScaleFactor(Vec2 screen, Vec2 reference, float match) {
    // Negated comparisons also reject NaN; a size that is zero, negative or NaN gives a factor of
    // 1.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
    float m = isFinite(match) ? clamp01(match) : 0;
    float logW = std::log2(screen.x / reference.x), logH = std::log2(screen.y / reference.y);
    // For a 1080 x 1920 reference on a 2160 x 1920 screen the logs are 1 and 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    return std::exp2(lerpf(logW, logH, m));
}

UiPlacement canvasPlacement(const Canvas& canvas, Vec2 screen) {
    float s = canvas.scaleFactor(screen);
    UiPlacement p;
    p.origin = {0, 0};
    p.scale = {s, s};
    p.pivot = {0, 0};
    p.rectMin = {0, 0};
    p.rectMax = screen / s;
    return p;
}

Vec2 anchorReference(const UiPlacement& parent, const UiRect& rect) {
    Vec2 size = parent.size();
    Vec2 aMin = parent.rectMin + mul(rect.anchorLowerLeft, size);
    Vec2 aMax = parent.rectMin + mul(rect.anchorUpperRight, size);
    return aMin + mul(rect.pivot, aMax - aMin);
}

UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& child) {
    Vec2 anchorLowerLeft{0, 0}, anchorUpperRight{1, 1}, pivot{0.5f, 0.5f}, offset, extra;
    if (const UiRect* r = child.getComponent<UiRect>()) {
        anchorLowerLeft = r->anchorLowerLeft;
        anchorUpperRight = r->anchorUpperRight;
        pivot = r->pivot;
        offset = r->offset;
        extra = r->size;
    }
    Vec2 parentSize = parent.size();
    Vec2 aMin = parent.rectMin + mul(anchorLowerLeft, parentSize);
    Vec2 aMax = parent.rectMin + mul(anchorUpperRight, parentSize);
    // With both anchors on one point the stretch is zero and `extra` is the whole size. Anchored
    // 0..1 in a parent 400 wide, an extra of -20 gives 380.
    Vec2 size = (aMax - aMin) + extra;
    Vec2 pivotInParent = aMin + mul(pivot, aMax - aMin) + offset;

    const SceneTransform& t = child.transform();
    Vec3 ls = t.localScale();
    UiPlacement p;
    // The pivot goes through the parent's toScreen, so the parent's turn and scale carry it along;
    // the child's transform position is not read.
    p.origin = parent.toScreen(pivotInParent);
    p.scale = mul(parent.scale, {ls.x, ls.y});
    p.setRotation(parent.rotation + zRotation(t));
    p.pivot = pivot;
    // The corners are measured from the pivot: a pivot of 0.25 on a width of 100 spans -25..75.
    p.rectMin = {-pivot.x * size.x, -pivot.y * size.y};
    p.rectMax = {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y};
    return p;
}

Canvas* topCanvasOf(const SceneObject& object) {
    Canvas* top = nullptr;
    for (const SceneTransform* t = &object.transform(); t; t = t->parent())
        for (const auto& b : t->object().behaviours())
            if (auto* c = dynamic_cast<Canvas*>(b.get()); c && c->enabled()) {
                top = c;
                // Leaves only the loop over components; the climb goes on, so a canvas further up
                // replaces this one.
                break;
            }
    return top;
}

bool placementOf(const SceneObject& object, Vec2 screen, UiPlacement& out) {
    Canvas* top = topCanvasOf(object);
    if (!top) return false;
    return placeDown(object, *top, screen, out);
}

} // namespace sb
