#include "engine/physics/MeshShape.h"

#include "engine/core/Log.h"

namespace sb {

SB_REGISTER(MeshShape, Collider3D) {
    t.field("convex", &MeshShape::convex);
}

Collider3D::ShapeParams MeshShape::shapeParams() const {
    return {convex ? 1.0f : 0.0f, float(version_), 0, 0, 0, 0, 0, 0};
}

void MeshShape::localBounds(Vec3& min, Vec3& max) const { mesh_.bounds(min, max); }

void MeshShape::setMesh(const MeshData& mesh) {
    ++version_;
    if (!mesh.valid() || mesh.positions.empty()) {
        Log::error("physics: \"" + object().path() + "\": MeshShape was given an empty or broken mesh; it has no shape");
        mesh_ = MeshData{};
        return;
    }
    mesh_ = mesh;
}

} // namespace sb
