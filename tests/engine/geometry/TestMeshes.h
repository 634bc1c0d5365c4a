// Checks shared by the geometry tests, written independently of the code under
// test (own welding by rounding, own point-in-triangle test).
#pragma once

#include "engine/draw/MeshData.h"
#include "engine/geometry/Path2D.h"

#include <string>
#include <vector>

namespace sb::test {

// Empty when every edge (positions rounded to `grid`, the welding tolerance) is
// used by exactly two triangles running it in opposite directions; otherwise a
// description of the first bad edge. With `allowPinches`, an edge may be used by
// more pairs (shapes that touch themselves at a point or along a line).
std::string closedMeshProblem(const MeshData& mesh, float grid = 1e-6f, bool allowPinches = false);

// Sum of the triangles' unsigned areas in the XY plane.
double areaXY(const MeshData& mesh);

// Number of triangles whose XY projection contains `p` (edges included).
int trianglesCovering(const MeshData& mesh, Vec2 p);

// An axis-aligned square path, counter-clockwise unless `clockwise`.
Path2D square(Vec2 centre, float half, bool clockwise = false);

} // namespace sb::test
