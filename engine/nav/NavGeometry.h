// The triangle soup a navigation mesh is built from: the world-space triangles
// of every object that is walked on or that blocks the way.
//
// Triangles face the side from which their corners run clockwise, as everywhere
// in the engine; only upward-facing triangles no steeper than the build's
// slope limit can be walked on. Bad input (an index out of range, a count not
// made of triples, a non-finite corner) is remembered and makes the build fail
// with one error line that names the first problem.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sb {

struct MeshData;

class NavGeometry {
public:
    // Adds triangles given in world space; `indices` refer to `positions`.
    // Non-walkable triangles block the way but are never walked on.
    void addTriangles(std::span<const Vec3> positions, std::span<const uint32_t> indices, bool walkable = true);
    // Adds every sub-mesh of `mesh` placed by `localToWorld`. A mirroring
    // transform keeps the faces facing outwards.
    void addMesh(const MeshData& mesh, const Mat4& localToWorld, bool walkable = true);
    // Adds a solid box of the given half size placed by `boxToWorld`. Its
    // inside is solid, which a mesh's surfaces alone are not: a non-walkable
    // box blocks its whole footprint, an upright walkable one everything in
    // its footprint but its top.
    void addBox(const Mat4& boxToWorld, Vec3 halfExtents, bool walkable = false);
    void clear();

    bool empty() const { return indices_.empty(); }
    size_t triangleCount() const { return indices_.size() / 3; }
    const std::vector<Vec3>& positions() const { return positions_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // One entry per triangle: 1 walkable, 0 blocking only.
    const std::vector<uint8_t>& walkable() const { return walkable_; }

    // The footprint of a solid box: a convex outline on the ground plane (x, z
    // pairs as Vec3 with y unused) between two heights.
    struct Blocker {
        std::vector<Vec3> outline;
        float minY = 0, maxY = 0;
        bool keepTop = false; // the box's top stays walkable
        bool operator==(const Blocker&) const = default;
    };
    const std::vector<Blocker>& blockers() const { return blockers_; }

    // Empty while every addition was good; otherwise the first problem found.
    const std::string& problem() const { return problem_; }
    // The same triangles, blockers and problem: a mesh built from one serves the other.
    bool operator==(const NavGeometry&) const = default;

private:
    void fail(std::string text);

    std::vector<Vec3> positions_;
    std::vector<uint32_t> indices_;
    std::vector<uint8_t> walkable_;
    std::vector<Blocker> blockers_;
    std::string problem_;
};

} // namespace sb
