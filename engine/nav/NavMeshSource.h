// Marks its object as part of the navigation mesh's input: a surface agents
// walk on, or an obstacle they go around. Its shape is given in the object's
// local space (its position, rotation and scale apply when the mesh is built):
//   - Box: a solid box of `size` around `center`. A walkable box is a floor
//     slab whose top is walked on; an obstacle box blocks its whole footprint.
//   - Mesh: the triangles given with setMesh(). Walkable triangles must face
//     up; an obstacle mesh blocks only where its surfaces are.
// The mesh is built from the sources at scene activation (see NavSystem);
// enabling, disabling or giving a new mesh afterwards builds it again.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/draw/MeshData.h"

#include <array>

namespace sb {

class NavGeometry;

enum class NavArea { Walkable, Obstacle };
inline constexpr std::array<const char*, 2> kNavAreaNames{"Walkable", "Obstacle"};
inline const std::array<const char*, 2>& enumNames(NavArea) { return kNavAreaNames; }

enum class NavSourceShape { Box, Mesh };
inline constexpr std::array<const char*, 2> kNavSourceShapeNames{"Box", "Mesh"};
inline const std::array<const char*, 2>& enumNames(NavSourceShape) { return kNavSourceShapeNames; }

class NavMeshSource : public Behaviour {
public:
    NavArea area = NavArea::Walkable; // walked on, or gone around
    NavSourceShape shape = NavSourceShape::Box;
    Vec3 size{1, 1, 1}; // Box: full extents, local units
    Vec3 center;        // Box: local offset of the box's centre

    void onEnable() override;
    void onDisable() override;

    // Mesh shape: copies `mesh` (local space) and marks the navigation mesh stale.
    void setMesh(const MeshData& mesh);
    const MeshData& mesh() const { return mesh_; }

    // Adds this source's shape, placed by its object's current world transform.
    // A box with a negative or non-finite size, or a Mesh source without a mesh,
    // adds nothing and reports the field once.
    void addTo(NavGeometry& geometry) const;
    // False when addTo would leave this source out (and report it).
    bool usable() const;

private:
    // The field and reason when the source cannot be added, else null.
    const char* problem(const char** field) const;

    MeshData mesh_;
    mutable bool reported_ = false;
};

} // namespace sb
