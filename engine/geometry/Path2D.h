// 2D outlines: a path is a closed polygon (the last point joins the first).
// A shape is a list of paths read with the odd winding rule: a point is inside
// when a ray from it crosses the shape's paths an odd number of times, so a
// path inside another cuts a hole and a path inside a hole makes an island.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace sb {

using Path2D = std::vector<Vec2>;

// Signed area of one closed path: positive when counter-clockwise with x right, y up.
double signedArea(const Path2D& path);

// True when every coordinate of every path is finite.
bool pathsFinite(const std::vector<Path2D>& paths);

} // namespace sb
