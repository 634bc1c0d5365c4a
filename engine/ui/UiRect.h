// The rectangle of an interface object, laid out inside its parent's rect:
// the anchors pick a point or a stretch of the parent (0..1 of its size), the
// size is added to the anchored stretch, and the offset moves
// the pivot away from the anchors' reference point. All in canvas units. The
// object's transform adds its local scale (x, y) and rotation about Z about the
// pivot (a scale pulse grows the element where it stands); the transform's
// position plays no part in interface layout.
//
// Shown and hidden: whenever the object becomes visible or stops being visible
// (active together with all its ancestors; also when a shown element is
// destroyed) one trace line {"event": "visible", "object": path, "value": bool}
// is written, at that moment. Elements visible when the scene starts, or when
// copied from a template, report true as they come up. A scene being unloaded
// reports nothing.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/UiLayout.h"

namespace sb {

class UiRect : public Behaviour {
public:
    Vec2 anchorLowerLeft{0.5f, 0.5f};  // lower-left anchor, fraction of the parent rect
    Vec2 anchorUpperRight{0.5f, 0.5f}; // upper-right anchor, fraction of the parent rect
    Vec2 pivot{0.5f, 0.5f};            // fraction of this rect; scale and rotation turn about it
    Vec2 offset;                       // pivot offset from the anchors' reference point, canvas units
    Vec2 size{100, 100};               // added to the anchored stretch, canvas units

    // Visibility bookkeeping and trace lines (see above).
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    // This element's frame on the screen now; false when it is under no canvas.
    bool placement(UiPlacement& out) const;
    // The pivot in screen pixels (depth 0), the "world position" of an interface
    // element; (0, 0, 0) when it is under no canvas.
    Vec3 position() const;
    // Moves the pivot to a screen point by changing the offset;
    // ignored (with a warning) when the element is under no canvas.
    void setPosition(Vec3 screenPoint);
    // The rect's size in canvas units (before any scale).
    Vec2 rectSize() const;
    // Whether the last trace line (or the scene start) left this element shown.
    bool shown() const { return shown_; }

private:
    void reportVisibility();
    Vec2 screen() const;

    bool shown_ = false;
};

} // namespace sb
