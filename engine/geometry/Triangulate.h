// Triangle meshes from 2D shapes made of several closed paths, read with the odd
// winding rule (see Path2D.h). Crossing edges are split where they cross, so
// self-intersecting outlines are handled rather than rejected.
#pragma once

#include "engine/draw/MeshData.h"
#include "engine/geometry/Path2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

// Triangles of a shape as indices into its points; the building block of the
// mesh-making calls below and of the slicer's caps.
struct PolygonTriangulation {
    // Every input point, path after path in input order (short paths included,
    // so point i of the flattened input keeps index i), then the points made where
    // edges cross.
    std::vector<Vec2> points;
    // Index triples, each counter-clockwise (x right, y up). Coincident points
    // share one index: a triangle refers to the first point at that position.
    std::vector<uint32_t> indices;
    // Empty on success; otherwise why nothing was made (and `indices` is empty).
    std::string error;
};

// Triangulates the shape; logs nothing (the caller decides how loud a failure is).
// Paths with fewer than 3 points are left out. Fails on non-finite coordinates, on
// a shape without any path of 3 points, and on a shape of zero area.
PolygonTriangulation triangulatePathsIndexed(const std::vector<Path2D>& paths);

struct TriangulateOptions {
    bool uvsFromBounds = false; // uv = position mapped from the shape's bounds onto 0..1
    bool normals = false;       // fill normals (all -Z)
};

// The shape as a flat mesh in the XY plane (z = 0), one sub-mesh. Triangles face
// -Z, towards a camera looking along +Z at the plane (clockwise as seen from there).
// Degenerate input (no path of 3 points, a non-finite coordinate, zero area) gives
// an empty mesh and one error line; a short path beside valid ones is skipped with
// one warning line.
MeshData triangulatePaths(const std::vector<Path2D>& paths, const TriangulateOptions& options = {});
// The same from a triangulation of `paths` made already (its points possibly
// moved since, by a turn and a shift): a caller that keeps one cuts a shape once.
MeshData triangulatedMesh(const std::vector<Path2D>& paths, const PolygonTriangulation& tri,
                          const TriangulateOptions& options = {});

} // namespace sb
