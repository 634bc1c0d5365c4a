// A collider made from a triangle mesh in the object's local space. A convex one
// uses the hull of the vertices; a non-convex one keeps the triangles and is only
// honoured on static colliders (a body uses its hull and says so once), and as a
// trigger it notices only what touches its triangles, not what lies wholly inside.
// The mesh can be replaced at any time; the new one is used from the next step.
#pragma once

#include "engine/draw/MeshData.h"
#include "engine/physics/Collider3D.h"

#include <cstdint>

namespace sb {

class MeshShape : public Collider3D {
public:
    bool convex = false; // use the convex hull of the vertices

    Kind kind() const override { return Kind::Mesh; }
    ShapeParams shapeParams() const override;
    void localBounds(Vec3& min, Vec3& max) const override;

    // Copies `mesh`; an invalid or empty mesh leaves the collider without a shape
    // (it then takes part in nothing) and logs one error line.
    void setMesh(const MeshData& mesh);
    // As setMesh, convex, for a mesh whose every vertex is a corner of its convex
    // hull (as convexHull makes it, on any thread): the world takes the corners as
    // they are instead of working the hull out again.
    void setHull(MeshData hull);
    // The mesh came through setHull.
    bool hullCorners() const { return hullCorners_; }
    const MeshData& mesh() const { return mesh_; }
    // Counts setMesh calls; the world rebuilds the shape when it changes.
    uint32_t meshVersion() const { return version_; }

private:
    bool accept(const MeshData& mesh);

    MeshData mesh_;
    uint32_t version_ = 0;
    bool hullCorners_ = false;
};

} // namespace sb
