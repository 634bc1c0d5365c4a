// Simple closed meshes (with normals and uvs): stand-ins for placeholder art,
// debug shapes and test subjects. Outward faces follow MeshData's winding.
#pragma once

#include "engine/draw/MeshData.h"

namespace sb {

// An axis-aligned box: 6 faces of 4 vertices each (hard edges), 12 triangles.
MeshData makeBox(Vec3 size, Vec3 centre = Vec3::zero());

// A latitude-longitude sphere with 2 * slices * (stacks - 1) triangles; the uv
// seam and the poles repeat positions on separate vertices. stacks >= 2,
// slices >= 3 (smaller values are raised to those).
MeshData makeUvSphere(float radius, int stacks, int slices, Vec3 centre = Vec3::zero());

} // namespace sb
