// A 2D collider made of several closed paths in its object's local XY plane,
// read with the odd winding rule: a path inside another cuts a hole, a path
// inside a hole makes an island. Its object's transform places it (position,
// turn and scale, taken in the XY plane). It is part of the nearest enabled
// RigidBody2D on its object or above it; without one it is static, fixed in
// the world.
//
// In the physics world the shape is the triangles of its filled area, so it
// is solid and has mass whatever body carries it; slivers thinner than a few
// millimetres are left out of collision. Changes to the paths, the fields or
// the placement relative to its body are picked up before the next step.
//
// Scene data: {"type": "PolygonShape2D", "fields": {"paths": [[[0, 0], [4, 0], [4, 3]], ...]}}
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/draw/MeshData.h"
#include "engine/geometry/Path2D.h"
#include "engine/geometry/Triangulate.h"

#include <memory>
#include <vector>

namespace sb {

class Physics2DWorld;
class RigidBody2D;
struct Shape2DState;

class PolygonShape2D : public Behaviour {
public:
    std::vector<Path2D> paths; // closed paths, local units; edit through the calls below or directly
    float friction = 0.4f;     // 0..1
    float bounciness = 0;      // 0..1

    void onEnable() override;
    void onDisable() override;
    ~PolygonShape2D() override;

    int pathCount() const { return int(paths.size()); }
    // Grows with empty paths or drops the last ones. A negative count is refused.
    void setPathCount(int count);
    // A copy of path `index` in local space; empty (with one error line) when out of range.
    Path2D path(int index) const;
    // Replaces path `index` (0 .. pathCount() - 1); out of range or non-finite
    // points are refused with one error line.
    void setPath(int index, const Path2D& points);

    // The filled shape as a flat triangle mesh in the XY plane (z = 0), in its
    // body's space: the paths through this object's transform relative to the
    // body's position and turn. With useBodyPosition / useBodyRotation the
    // body's own position / turn are applied too, so (true, true) gives world
    // space. Without a body the shape is fixed in the world, so the mesh is in
    // world space either way. One sub-mesh, triangles facing -Z, normals and
    // uvs over the shape's bounds; usable as a MeshShape. A shape with no
    // usable area gives an empty mesh and one error line.
    MeshData createMesh(bool useBodyPosition = false, bool useBodyRotation = false) const;

    // The body this shape belongs to (nearest enabled one on its object or
    // above), or nullptr when static.
    RigidBody2D* attachedBody() const;
    // The world this shape is registered with, or nullptr.
    Physics2DWorld* world() const { return world_; }
    // How many collision pieces the world made of it at the last step.
    int fixtureCount() const;

    // --- engine side ----------------------------------------------------------------
    // The paths in its body's space (the world's when static).
    std::vector<Path2D> bodySpacePaths() const;
    // The triangulation of `placed`, its paths in its body's space: the last one is
    // kept, so that the world's collision pieces and createMesh of one shape cut it
    // once between them.
    const PolygonTriangulation& triangulation(const std::vector<Path2D>& placed) const;
    Shape2DState* state() const { return state_; }
    void bindPhysics(Physics2DWorld* w, Shape2DState* s) {
        world_ = w;
        state_ = s;
    }

private:
    Physics2DWorld* world_ = nullptr;
    Shape2DState* state_ = nullptr;
    mutable std::vector<Path2D> triangulated_; // what triangulation_ was made of
    mutable std::unique_ptr<PolygonTriangulation> triangulation_;
};

} // namespace sb
