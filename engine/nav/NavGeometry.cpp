/*
 * Collects world-space triangles with a walkable mark each, plus solid footprints for boxes.
 * Meshes and boxes are first brought to world space with consistent winding and then go through
 * addTriangles(), the one place that checks and appends triangles. A rejected call adds nothing
 * but leaves its reason in problem_, where the first reason stays until clear().
 */
#include "engine/nav/NavGeometry.h"

#include "engine/draw/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sb {

namespace {

// Determinant of the rotation and scale part only; translation has no say in mirroring. A scale of
// (-1, 1, 1) gives -1.
float determinant3(const Mat4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Twice the signed area of triangle o, a, b on the x/z plane; zero when the points are collinear
// or coincide.
float cross2(Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// Convex hull of points on the x/z plane (monotone chain); collinear points dropped.
std::vector<Vec3> convexOutline(std::vector<Vec3> points) {
    // The chain needs points in order of x, with ties broken by z, so that duplicates become
    // neighbours and are dropped by the <= 0 test below.
    std::sort(points.begin(), points.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    std::vector<Vec3> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // Walks back along the other side. `lower` stops this pass from removing points of the first
    // chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so the last entry is dropped. The eight
    // corners of an upright box, which coincide in pairs from above, leave an outline of four.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

} // namespace

void NavGeometry::fail(std::string text) {
    if (problem_.empty()) problem_ = std::move(text);
}

void NavGeometry::addTriangles(std::span<const Vec3> positions, std::span<const uint32_t> indices, bool walkable) {
    if (indices.size() % 3 != 0) {
        fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
        return;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= positions.size()) {
            fail("index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " is out of range (" +
                 std::to_string(positions.size()) + " positions)");
            return;
        }
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        if (!positions[i].isFinite()) {
            fail("position " + std::to_string(i) + " is not finite");
            return;
        }
    }
    // Reached only after every check has passed, so a bad call never leaves half its data behind.
    // Indices are shifted past the positions already held: with 100 of them, a new index 2 is
    // stored as 102.
    const auto base = static_cast<uint32_t>(positions_.size());
    positions_.insert(positions_.end(), positions.begin(), positions.end());
    for (uint32_t index : indices) indices_.push_back(base + index);
    walkable_.insert(walkable_.end(), indices.size() / 3, walkable ? 1 : 0);
}

void NavGeometry::addMesh(const MeshData& mesh, const Mat4& localToWorld, bool walkable) {
    if (!mesh.valid()) {
        fail("mesh has an index out of range or a sub-mesh not made of triples");
        return;
    }
    std::vector<Vec3> world(mesh.positions.size());
    for (size_t i = 0; i < world.size(); ++i) world[i] = localToWorld.transformPoint(mesh.positions[i]);
    std::vector<uint32_t> indices = mesh.allIndices();
    // A mirror turns clockwise corners anticlockwise; swap two so faces keep their side.
    if (determinant3(localToWorld) < 0) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
    }
    addTriangles(world, indices, walkable);
}

void NavGeometry::addBox(const Mat4& boxToWorld, Vec3 halfExtents, bool walkable) {
    std::array<Vec3, 8> corners;
    // Each bit of the corner number picks the sign of one axis: corner 5 (binary 101) is +x, -y,
    // +z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                   (i & 4) ? halfExtents.z : -halfExtents.z};
        corners[i] = boxToWorld.transformPoint(local);
    }
    const Vec3 centre = boxToWorld.transformPoint(Vec3::zero());
    // Each face as four corners around it; the winding is fixed below so each
    // face turns outwards whatever the transform does.
    static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<uint32_t> indices;
    indices.reserve(36);
    for (const auto& f : faces) {
        Vec3 a = corners[f[0]], b = corners[f[1]], c = corners[f[2]];
        Vec3 faceCentre = (a + c) * 0.5f;
        // Corners a and c lie diagonally opposite, so their midpoint is the face's centre. The
        // normal is compared with the direction from the box's centre to it.
        bool outwards = Vec3::dot(Vec3::cross(b - a, c - a), faceCentre - centre) >= 0;
        // Splits the face into a fan from its first corner: entries 0, 1, 2 and then 0, 2, 3.
        for (int t = 0; t < 2; ++t) {
            uint32_t i0 = f[0], i1 = f[t + 1], i2 = f[t + 2];
            if (!outwards) std::swap(i1, i2);
            indices.insert(indices.end(), {i0, i1, i2});
        }
    }
    const size_t before = indices_.size();
    addTriangles(corners, indices, walkable);
    // No growth means the triangles were rejected, for example for a non-finite corner, so no
    // blocker may be made from those corners either.
    if (indices_.size() == before) return;
    // A tilted walkable box is a ramp: its top is not one height, so only its
    // surfaces count.
    const Vec3 up = boxToWorld.transformVector(Vec3::up()).normalized();
    // The limit allows a tilt of about 2.5 degrees. Using the absolute value lets a box turned
    // upside down still count as upright.
    if (walkable && std::abs(up.y) < 0.999f) return;

    Blocker blocker;
    blocker.keepTop = walkable;
    // The heights span all corners, so a tilted blocking box fills its footprint from its lowest
    // to its highest corner.
    blocker.minY = blocker.maxY = corners[0].y;
    for (Vec3 c : corners) {
        blocker.minY = std::min(blocker.minY, c.y);
        blocker.maxY = std::max(blocker.maxY, c.y);
    }
    blocker.outline = convexOutline({corners.begin(), corners.end()});
    // A box with no width seen from above shrinks to a line or point and encloses no area; its
    // triangles remain, but it gets no blocker.
    if (blocker.outline.size() >= 3) blockers_.push_back(std::move(blocker));
}

void NavGeometry::clear() {
    positions_.clear();
    indices_.clear();
    walkable_.clear();
    blockers_.clear();
    problem_.clear();
}

} // namespace sb
