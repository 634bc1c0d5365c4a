// The hole that moves over a flat 3D ground. The ground's collision surface is
// not carved in 3D: a 2D counterpart of the ground (its path 0 the outline)
// gets the hole's outline as path 1, the 2D shape is made into a flat triangle
// mesh, and that mesh becomes the 3D ground's MeshShape. The 3D ground plane
// (x, z) maps onto the 2D plane (x, y).
//
// The cut is made again in every physics step in which the hole's transform
// changed (moved, turned or scaled; the first step always cuts), never while
// it stands still. The hole's height and turn do not reach the cut: only its
// world x and z and its local scale do.
//
// The 2D ground must sit at the origin of the 2D plane, unturned and unscaled
// (path 1 is written in world coordinates); the 3D collider's object lays the
// flat mesh onto the ground plane (a turn of 90 degrees about X).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/draw/MeshData.h"
#include "engine/geometry/Path2D.h"

#include <cstdint>

namespace sb {

class MeshShape;
class PolygonShape2D;

class HoleChangePos : public Behaviour {
public:
    Ref<PolygonShape2D> hole2DCol;        // 2D outline of the hole (path 0, its local space); placed and scaled here
    Ref<PolygonShape2D> ground2DCol;      // 2D ground: path 0 its outline, path 1 the hole written here
    Ref<MeshShape> generatedMeshCollider; // the 3D ground's collider, given each new mesh
    float initialScale = 0.5f;            // 3D hole local scale to 2D hole local scale
    MeshData generatedMesh;               // the mesh of the last cut (not scene data)

    // Cuts the ground when the hole's transform changed since the last cut.
    void onPhysicsStep() override;

    // Writes the hole's outline, in world space, as path 1 of the ground.
    void MakeHole2D();
    // Makes the ground's 2D shape into the mesh of generatedMeshCollider.
    void Make3DMesh();

    // How many cuts were made (both steps ran).
    int cutCount() const { return cuts_; }

private:
    bool ready();
    bool outlineCrossesGround(const Path2D& hole, const Path2D& ground) const;

    uint64_t seenChange_ = 0; // the transform's change count at the last cut
    int cuts_ = 0;
    Path2D holePath_; // scratch: the hole outline in world space
    bool reported_ = false;
};

} // namespace sb
