// Convex hulls, for the convex colliders of broken pieces: a piece's own mesh may
// be concave or too detailed to collide with cheaply.
#pragma once

#include "engine/draw/MeshData.h"

#include <vector>

namespace sb {

// The smallest convex solid around the points, as a closed mesh of outward
// triangles (faces fanned from their first corner), one vertex per hull corner,
// positions only, one sub-mesh. Fewer than 4 points, a non-finite coordinate or
// points that span no volume (all on one plane) give an empty mesh and one error
// line.
MeshData convexHull(const std::vector<Vec3>& points);

// The hull of a mesh's positions.
inline MeshData convexHull(const MeshData& mesh) { return convexHull(mesh.positions); }

} // namespace sb
