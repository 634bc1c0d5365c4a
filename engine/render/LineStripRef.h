// A polyline drawn as a camera-facing ribbon of `width` world units, in one
// colour, unlit. Points are in world space, or in the object's own space (then
// they move, turn and scale with it). Drawn while enabled and its object is
// active; fewer than two points draw nothing.
//
// Scene data: {"type": "LineStripRef", "fields": {"points": [[0, 0, 0], [1, 0, 0]],
//   "width": 0.1, "color": [1, 1, 1, 1], "worldSpace": true, "loop": false}}
#pragma once

#include "engine/render/RenderComponent.h"

#include <vector>

namespace sb {

class LineStripRef : public RenderComponent {
public:
    std::vector<Vec3> points; // the polyline, in order
    float width = 0.1f;       // world units
    ColorRgba color{1, 1, 1, 1};
    bool worldSpace = true; // false: points are in the object's space
    bool loop = false;      // joins the last point back to the first

    LineStripRef() : RenderComponent(Kind::LineStrip) {}

    // Checks the scene values; a negative width is logged and drawn as 0.
    void onCreate() override;
};

} // namespace sb
