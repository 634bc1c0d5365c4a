// Boolean operations between 2D shapes (odd winding rule on both inputs), for
// callers that need a true difference rather than the odd rule's toggle: a hole
// path that slides past the edge of a ground outline would, under the odd rule,
// add ground outside the outline; subtracting it removes only what overlaps.
#pragma once

#include "engine/geometry/Path2D.h"

#include <vector>

namespace sb {

enum class PathOperation { Union, Difference, Intersection, Xor };

// Coordinates are snapped to a grid of this step while clipping (1/65536 of a
// world unit), which bounds both precision and range (|coordinate| <= 1e9).
constexpr double kPathBooleanStep = 1.0 / 65536.0;

// `subject` op `clip`. The result is a shape under the odd winding rule (outer
// outlines counter-clockwise, holes clockwise) ready for triangulatePaths; an
// empty result means nothing is left. Non-finite or out-of-range coordinates
// give an empty result and one error line.
std::vector<Path2D> combinePaths(const std::vector<Path2D>& subject, const std::vector<Path2D>& clip,
                                 PathOperation operation);

// `subject` with `clip` cut away.
inline std::vector<Path2D> subtractPaths(const std::vector<Path2D>& subject, const std::vector<Path2D>& clip) {
    return combinePaths(subject, clip, PathOperation::Difference);
}

} // namespace sb
