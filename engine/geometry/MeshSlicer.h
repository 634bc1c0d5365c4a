// Cutting a mesh in two along a plane. Each side keeps its part of the surface
// (cut triangles split where the plane crosses them, vertex attributes
// interpolated) and gets a cap: the plane's section through the mesh,
// triangulated, so a closed mesh gives two closed meshes.
#pragma once

#include "engine/draw/MeshData.h"

namespace sb {

struct SliceOptions {
    // Sub-mesh receiving the cap triangles; -1 puts them in a new sub-mesh right
    // after the source's. Shattering a piece again should pass the index its
    // caps already use, or every generation adds one more sub-mesh.
    int capSubMesh = -1;
    // Colour of cap vertices, used when the source has vertex colours.
    ColorRgba capColor{1, 1, 1, 1};
    // Vertices closer than this fraction of the mesh's bounds diagonal count as
    // one (welding seams) and as lying on the plane.
    float tolerance = 1e-6f;
};

struct SliceResult {
    MeshData above; // the side the plane normal points to
    MeshData below;
};

// Splits `mesh` by the plane through `planePoint` with normal `planeNormal` (any
// length but zero). A side with no triangles is an empty MeshData (no sub-meshes);
// a non-empty side has the source's sub-meshes, plus the cap sub-mesh, and the
// source's attribute arrays (uvs, colours, normals) when the source has them.
// Caps face away from their side's solid; their uvs are the plane coordinates in
// world units and their normals the cap direction. Triangles lying in the plane
// go to the side they do not face (they bound that side's solid).
// An open mesh is cut too, but a section that does not close is not capped (one
// warning line). A zero or non-finite normal, a non-finite point, an invalid
// mesh, a negative or non-finite tolerance or a cap sub-mesh beyond 255 gives two
// empty meshes and one error line.
SliceResult slicePlane(const MeshData& mesh, Vec3 planeNormal, Vec3 planePoint, const SliceOptions& options = {});

} // namespace sb
