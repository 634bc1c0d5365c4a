/*
 * Keeps a checked mesh for the collider and counts each attempt to replace it. Both setters pass
 * through accept, which resets the hull mark and empties the mesh on refusal.
 */
#include "engine/physics/MeshShape.h"

#include "engine/core/Log.h"

namespace sb {

SB_REGISTER(MeshShape, Collider3D) { t.field("convex", &MeshShape::convex, "use the convex hull of the vertices"); }

Collider3D::ShapeParams MeshShape::shapeParams() const {
    return {convex ? 1.0f : 0.0f, float(version_), 0, 0, 0, 0, 0, 0};
}

void MeshShape::localBounds(Vec3& min, Vec3& max) const { mesh_.bounds(min, max); }

bool MeshShape::accept(const MeshData& mesh) {
    // Raised for refused meshes too, so shapeParams changes and the loss of the shape is noticed.
    ++version_;
    hullCorners_ = false;
    bool finitePositions = true;
    for (Vec3 p : mesh.positions) finitePositions = finitePositions && p.isFinite();
    if (!mesh.valid() || mesh.positions.empty() || !finitePositions) {
        Log::error("physics: \"" + object().path() +
                   "\": MeshShape was given an empty or broken mesh; it has no shape");
        mesh_ = MeshData{};
        return false;
    }
    return true;
}

void MeshShape::setMesh(const MeshData& mesh) {
    if (accept(mesh)) mesh_ = mesh;
}

void MeshShape::setHull(MeshData hull) {
    if (!accept(hull)) return;
    mesh_ = std::move(hull);
    // Set after acceptance: a refused hull leaves convex as it was.
    convex = true;
    hullCorners_ = true;
}

} // namespace sb
