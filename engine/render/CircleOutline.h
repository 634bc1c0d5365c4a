// An ellipse of X and Y radii drawn by the LineStripRef on the same object:
// whenever the radii, the segment count or the plane change, the strip's points
// are rewritten as a closed loop in the object's own space (so the outline
// follows the object), before the frame is drawn. The strip keeps its width
// and colour. Without a LineStripRef on the object nothing is drawn (logged once).
//
// Scene data: {"type": "CircleOutline", "fields": {"xRadius": 5, "yRadius": 5,
//   "segments": 64, "plane": "xz"}}
#pragma once

#include "engine/render/RenderComponent.h"

#include <array>

namespace sb {

class LineStripRef;

// The local plane the ellipse lies in: X-Y (facing a camera along Z), or X-Z
// (flat on the ground; the Y radius then runs along Z).
enum class OutlinePlane : uint8_t { XY, XZ };
inline constexpr std::array<const char*, 2> kOutlinePlaneNames{"xy", "xz"};
inline const std::array<const char*, 2>& enumNames(OutlinePlane) { return kOutlinePlaneNames; }

class CircleOutline : public RenderComponent {
public:
    float xRadius = 1; // world units, along local X
    float yRadius = 1; // world units, along local Y (or Z in the X-Z plane)
    int segments = 64; // straight pieces of the loop (3..1024)
    OutlinePlane plane = OutlinePlane::XY;

    CircleOutline() : RenderComponent(Kind::CircleOutline) {}

    // Sets both radii.
    void setRadius(float x, float y) {
        xRadius = x;
        yRadius = y;
    }

    // Rewrites the strip's points if anything changed since the last call;
    // false when there is no strip to write to. The RenderSystem calls it
    // before drawing; game code may call it to read the points at once.
    bool apply();

private:
    Ref<LineStripRef> strip_;
    float builtX_ = 0, builtY_ = 0;
    int builtSegments_ = 0;
    OutlinePlane builtPlane_ = OutlinePlane::XY;
    bool reported_ = false;
};

} // namespace sb
