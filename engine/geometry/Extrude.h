// A 2D shape turned into a closed prism: a thick version of triangulatePaths,
// for colliders that need volume (a flat mesh has none, and fast bodies can slip
// through it).
#pragma once

#include "engine/draw/MeshData.h"
#include "engine/geometry/Path2D.h"

#include <vector>

namespace sb {

// The shape (odd winding rule) between the planes z = zNear and z = zFar
// (zNear < zFar): the z = zNear face points at -Z like triangulatePaths' mesh,
// the z = zFar face at +Z, side walls outward. Caps and walls have their own
// vertices (hard edges) with normals; uvs come from the shape's bounds on the
// caps and run 0..1 along each wall edge and across the depth. One sub-mesh.
// Degenerate shapes give an empty mesh and one error line, as triangulatePaths;
// zNear >= zFar (or non-finite) does too.
MeshData extrudePaths(const std::vector<Path2D>& paths, float zNear, float zFar);

} // namespace sb
