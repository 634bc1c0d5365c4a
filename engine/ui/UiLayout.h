// Where interface elements land on the screen. Every element has a frame: its
// origin is the element's pivot in screen pixels, its axes carry the scale and
// rotation accumulated down the tree (the canvas scale times each transform's
// local scale, and the sum of their rotations about Z), and its rect is given
// about the pivot in canvas units (reference pixels). Screen pixels: origin
// bottom-left, y up.
//
// Rotation and non-uniform scale are composed per element, not as a full
// affine matrix: a non-uniformly scaled parent with a rotated child gives the
// child its own axes scaled, never a skew. Negative scales are drawn unmirrored.
#pragma once

#include "engine/core/Math.h"

namespace sb {

class Canvas;
class SceneObject;
class UiRect;

struct UiPlacement {
    Vec2 origin;              // the pivot, screen pixels
    Vec2 scale{1, 1};         // screen pixels per canvas unit along the element's own axes
    float rotation = 0;       // degrees, counter-clockwise
    float cosR = 1, sinR = 0; // of `rotation`; kept in step by setRotation
    Vec2 rectMin;             // the rect's corners about the pivot, canvas units
    Vec2 rectMax;
    Vec2 pivot{0.5f, 0.5f}; // the pivot as a fraction of the rect, from its bottom-left

    void setRotation(float degrees);
    Vec2 size() const { return rectMax - rectMin; }
    // A point of the element's local frame (canvas units about the pivot) on the screen.
    Vec2 toScreen(Vec2 local) const;
    // The inverse of toScreen; a zero scale maps everything to the pivot.
    Vec2 toLocal(Vec2 screen) const;
    // Whether the screen point lies inside the rect (edges included).
    bool contains(Vec2 screen) const;
    // The rect's centre on the screen.
    Vec2 center() const { return toScreen((rectMin + rectMax) * 0.5f); }
    // The rect's size on the screen, in pixels (scale taken unsigned).
    Vec2 screenSize() const;
};

// Canvas units to screen pixels for a screen of `screen` pixels against a layout
// made for `reference`: width ratio and height ratio blended in log space by
// `match` (0 follows the width only, 1 the height only).
float canvasScaleFactor(Vec2 screen, Vec2 reference, float match);

// The frame of a canvas: the whole screen, pivot and origin at its bottom-left.
UiPlacement canvasPlacement(const Canvas& canvas, Vec2 screen);

// The frame of `child` inside its parent's frame: laid out by the child's UiRect
// (anchors, pivot, offset, size), or stretched over the whole
// parent when it has none; then its transform's local scale (x, y) and rotation
// about Z apply about its pivot.
UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& child);

// The anchor reference point of a UiRect in its parent's frame: where its pivot
// sits when its offset is zero.
Vec2 anchorReference(const UiPlacement& parent, const UiRect& rect);

// The canvas at the top of `object`'s interface tree (the outermost enabled
// Canvas on it or its ancestors), or nullptr when it is not in one.
Canvas* topCanvasOf(const SceneObject& object);

// The frame of any object of an interface tree, computed from its canvas down.
// False (and `out` untouched) when the object is under no canvas.
bool placementOf(const SceneObject& object, Vec2 screen, UiPlacement& out);

} // namespace sb
