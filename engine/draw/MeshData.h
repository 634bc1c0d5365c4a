// Triangle mesh data shared by drawing, physics (mesh colliders), slicing and
// 2D shape triangulation. Triangles index `positions`; each sub-mesh is drawn
// with the renderer's material of the same index.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace sb {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;                        // empty or one per position
    std::vector<ColorRgba> colors;                // empty or one per position
    std::vector<Vec3> normals;                    // empty or one per position
    std::vector<std::vector<uint32_t>> subMeshes; // index triples

    size_t triangleCount() const;
    // All sub-meshes' indices in one list.
    std::vector<uint32_t> allIndices() const;
    // Flat normals averaged per vertex; fills `normals`.
    void recalculateNormals();
    // Axis-aligned bounds of the positions (zero size when empty).
    void bounds(Vec3& min, Vec3& max) const;
    // Signed volume of a closed mesh (positive for outward-facing clockwise-seen-from-outside
    // winding in our left-handed world); 0 for an open or empty mesh is not guaranteed.
    float volume() const;
    // False when an index is out of range or a sub-mesh is not made of triples.
    bool valid() const;
};

} // namespace sb
