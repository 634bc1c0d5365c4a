/*
 * Fits the points of a line strip to an ellipse. apply() looks up the strip when it holds none,
 * compares the wanted shape with the one it last wrote, and fills the points again on a
 * difference.
 */
#include "engine/render/CircleOutline.h"

#include "engine/core/Log.h"
#include "engine/render/LineStripRef.h"

#include <algorithm>
#include <cmath>

namespace sb {

SB_REGISTER(CircleOutline, Behaviour) {
    t.field("xRadius", &CircleOutline::xRadius, "world units, along local X")
        .field("yRadius", &CircleOutline::yRadius, "world units, along local Y (or Z in the X-Z plane)")
        .field("segments", &CircleOutline::segments, "straight pieces of the loop (3..1024)")
        .field("plane", &CircleOutline::plane, "local plane of the ellipse: XY faces a camera along Z, XZ lies flat");
}

bool CircleOutline::apply() {
    LineStripRef* strip = strip_.get();
    if (!strip) {
        strip = object().getComponent<LineStripRef>();
        if (!strip) {
            if (!reported_)
                Log::error("CircleOutline on " + object().path() + ": no LineStripRef on the object to draw into");
            reported_ = true;
            return false;
        }
        strip_ = Ref<LineStripRef>(strip);
        builtSegments_ = 0; // a new strip is always written
    }
    const int n = std::clamp(segments, 3, 1024);
    // Size and flags are read from the strip itself, so a resize or flag change made elsewhere
    // also leads to a rewrite. The clamped count is compared: segments of 1 and 2 both build 3
    // points.
    if (n == builtSegments_ && xRadius == builtX_ && yRadius == builtY_ && plane == builtPlane_ &&
        strip->points.size() == size_t(n) && strip->loop && !strip->worldSpace)
        return true;
    builtSegments_ = n;
    builtX_ = xRadius;
    builtY_ = yRadius;
    builtPlane_ = plane;
    strip->points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Stops one step short of a full turn because loop closes the line: n = 4 gives 0, 90, 180
        // and 270 degrees.
        const float a = 2 * kPi * float(i) / float(n);
        const float x = xRadius * std::cos(a), y = yRadius * std::sin(a);
        strip->points[size_t(i)] = plane == OutlinePlane::XY ? Vec3{x, y, 0} : Vec3{x, 0, y};
    }
    strip->loop = true;
    strip->worldSpace = false;
    return true;
}

} // namespace sb
