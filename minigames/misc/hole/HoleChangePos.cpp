/*
 * Cuts a hole in a flat ground with 2D polygon work and hands the result to 3D collision as a
 * triangle mesh. onPhysicsStep() notices a changed transform, places the 2D outline, then calls
 * MakeHole2D() and Make3DMesh(); that order matters, since the mesh is built from the paths the
 * first one writes. Both can also be called on their own, so each asks ready() before touching a
 * reference.
 */
#include "minigames/misc/hole/HoleChangePos.h"

#include "engine/geometry/PolygonBoolean.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics2d/PolygonShape2D.h"

#include <cmath>

namespace sb {

SB_REGISTER(HoleChangePos, Behaviour) {
    t.field("hole2DCol", &HoleChangePos::hole2DCol,
            "2D outline of the hole (path 0, its local space); placed and scaled here")
        .required()
        .field("ground2DCol", &HoleChangePos::ground2DCol,
               "2D ground: path 0 its outline, path 1 the hole written here")
        .required()
        .field("generatedMeshCollider", &HoleChangePos::generatedMeshCollider,
               "the 3D ground's collider, given each new mesh")
        .required()
        .field("initialScale", &HoleChangePos::initialScale, "3D hole local scale to 2D hole local scale")
        .op("MakeHole2D", &HoleChangePos::MakeHole2D)
        .op("Make3DMesh", &HoleChangePos::Make3DMesh);
}

namespace {

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the ray from o
// through a, negative to the right, 0 when the three are in line. With o at the origin, a (1, 0)
// and b (0, 1) it is 1.
double cross(Vec2 o, Vec2 a, Vec2 b) { return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x); }

// Whether segments ab and cd share a point (touching counts).
bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // d1 and d2 tell on which side of line cd the points a and b lie, d3 and d4 the same for c and
    // d against line ab. Opposite signs in both pairs mean a true crossing.
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // A side of 0 only says that r is on the endless line through p and q; the box test keeps it
    // within the segment. For (0, 0) to (2, 0), the point (3, 0) has side 0 but is not on it.
    auto onSegment = [](Vec2 p, Vec2 q, Vec2 r, double side) {
        return side == 0 && std::fmin(p.x, q.x) <= r.x && r.x <= std::fmax(p.x, q.x) && std::fmin(p.y, q.y) <= r.y &&
               r.y <= std::fmax(p.y, q.y);
    };
    return onSegment(c, d, a, d1) || onSegment(c, d, b, d2) || onSegment(a, b, c, d3) || onSegment(a, b, d, d4);
}

// Odd rule: a ray to +x crosses the path's edges an odd number of times.
bool inside(Vec2 p, const Path2D& path) {
    bool in = false;
    // j trails i and starts at the last point, so the closing edge is tested as well. An empty
    // path never enters the loop.
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
        const Vec2 a = path[i], b = path[j];
        // An edge counts only if its ends lie on different sides of p's height, which skips level
        // edges and so rules out a division by zero. For the square (0, 0) to (4, 4) and p (1, 2),
        // only the edge at x = 4 lies to the right: one crossing, inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

} // namespace

// Checks in order and stops at the first fault, so each test may use the references proved by
// those before it.
bool HoleChangePos::ready() {
    const char* field = nullptr;
    const char* reason = nullptr;
    const PolygonShape2D* hole = hole2DCol.get();
    const PolygonShape2D* ground = ground2DCol.get();
    if (!hole) {
        field = "hole2DCol";
        reason = "no hole outline is set; the ground is not cut";
    } else if (hole->pathCount() < 1 || hole->paths[0].size() < 3) {
        field = "hole2DCol";
        reason = "the hole outline has no path of 3 points; the ground is not cut";
    } else if (!ground) {
        field = "ground2DCol";
        reason = "no 2D ground is set; the ground is not cut";
    } else if (ground->pathCount() < 1 || ground->paths[0].size() < 3) {
        field = "ground2DCol";
        reason = "the ground outline has no path of 3 points; the ground is not cut";
    } else if (!generatedMeshCollider) {
        field = "generatedMeshCollider";
        reason = "no MeshShape is set to receive the cut ground";
    } else if (!transform().position().isFinite() || !transform().localScale().isFinite() ||
               !std::isfinite(initialScale)) {
        field = "initialScale";
        reason = "the hole's position or scale is not finite; the ground is not cut";
    }
    if (!field) {
        reported_ = false;
        return true;
    }
    // One flag serves all reasons: while the fault lasts, a change to another reason adds no line.
    // A successful check clears it.
    if (!reported_) fieldError(field, reason);
    reported_ = true;
    return false;
}

void HoleChangePos::onPhysicsStep() {
    const uint64_t change = transform().changeCount();
    if (change == seenChange_) return;
    // Stored before ready(), so a step that fails the check is not tried again until the transform
    // next changes.
    seenChange_ = change;
    if (!ready()) return;
    const Vec3 at = transform().position();
    SceneTransform& hole = hole2DCol->transform();
    // World z becomes the 2D y: a hole at (3, 1.5, -2) puts the outline at (3, -2, 0).
    hole.setPosition({at.x, at.z, 0});
    hole.setLocalScale(transform().localScale() * initialScale);
    MakeHole2D();
    Make3DMesh();
    // Counts only cuts made by this step; direct calls of the two methods leave it alone.
    ++cuts_;
}

bool HoleChangePos::outlineCrossesGround(const Path2D& hole, const Path2D& ground) const {
    for (Vec2 p : hole)
        if (!inside(p, ground)) return true;
    // Needed even when all the hole's points are inside: with a concave ground, an edge between
    // two inside points can still span a notch.
    for (size_t i = 0, j = hole.size() - 1; i < hole.size(); j = i++)
        for (size_t k = 0, l = ground.size() - 1; k < ground.size(); l = k++)
            if (segmentsMeet(hole[j], hole[i], ground[l], ground[k])) return true;
    return false;
}

void HoleChangePos::MakeHole2D() {
    if (!ready()) return;
    PolygonShape2D& hole = *hole2DCol;
    PolygonShape2D& ground = *ground2DCol;
    // The points are converted in holePath_, which leaves the outline's own path in local space
    // for the next cut.
    holePath_ = hole.paths[0];
    const Mat4& toWorld = hole.transform().localToWorld();
    for (Vec2& v : holePath_) {
        const Vec3 w = toWorld.transformPoint({v.x, v.y, 0});
        v = {w.x, w.y};
    }
    if (outlineCrossesGround(holePath_, ground.paths[0])) {
        // The odd rule would turn the part of the hole beyond the outline into
        // ground of its own (a floor where there is none): cut only what lies on
        // the ground. Off the ground altogether, there is nothing to cut.
        std::vector<Path2D> onGround = combinePaths({holePath_}, {ground.paths[0]}, PathOperation::Intersection);
        if (onGround.empty()) {
            // Drops the hole of an earlier cut, so the ground is whole again once the hole has
            // left it.
            ground.setPathCount(1);
            return;
        }
        // A notched ground can split the hole into several pieces, but path 1 holds one, so the
        // largest is kept. Areas are compared without sign because winding sets the sign: -6 wins
        // over 2.
        size_t largest = 0;
        for (size_t i = 1; i < onGround.size(); ++i)
            if (std::fabs(signedArea(onGround[i])) > std::fabs(signedArea(onGround[largest]))) largest = i;
        holePath_ = onGround[largest];
    }
    // Makes room for path 1 before writing it; the count is 1 after the hole has been off the
    // ground.
    ground.setPathCount(2);
    ground.setPath(1, holePath_);
}

void HoleChangePos::Make3DMesh() {
    if (!ready()) return;
    // The mesh in world space of the 2D plane, so the ground's own body placement counts too.
    generatedMesh = ground2DCol->createMesh(true, true);
    // The mesh comes from whatever paths the ground holds now, so a direct call after changing
    // them by hand refreshes the collider too.
    generatedMeshCollider->setMesh(generatedMesh);
}

} // namespace sb
