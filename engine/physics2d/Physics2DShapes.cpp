// Turning polygon shapes into Box2D fixtures. A shape's filled area (odd
// winding, so holes stay open) is triangulated and each triangle becomes one
// polygon fixture: solid, with mass, on any body type. Chain outlines would be
// hollow and one-sided, and could give a dynamic body no mass.
#include "engine/physics2d/Physics2DInternal.h"

#include "engine/core/Log.h"
#include "engine/geometry/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace sb {

bool Affine2D::near(const Affine2D& o) const {
    for (int i = 0; i < 6; ++i)
        if (std::abs(m[i] - o.m[i]) > 1e-5f * std::max(1.0f, std::abs(m[i]))) return false;
    return true;
}

namespace {

// Box2D welds corners closer than its linear slop and cannot make a polygon of
// a triangle flatter than that; such slivers are left out.
bool usableTriangle(b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    const float ab = b2Distance(a, b), bc = b2Distance(b, c), ca = b2Distance(c, a);
    const float longest = std::max({ab, bc, ca});
    if (std::min({ab, bc, ca}) < b2_linearSlop) return false;
    const float twiceArea = std::abs(b2Cross(b - a, c - a));
    return twiceArea / longest >= b2_linearSlop; // the height over the longest side
}

} // namespace

void Physics2DWorld::Internals::dropFixtures(Shape2DState& s) {
    if (s.body)
        for (b2Fixture* f : s.fixtures) s.body->DestroyFixture(f);
    if (s.attached) s.attached->massDirty = true;
    s.fixtures.clear();
    s.body = nullptr;
    s.attached = nullptr;
    s.built = false;
}

void Physics2DWorld::Internals::checkShape(Shape2DState& s) {
    PolygonShape2D& shape = *s.owner;
    RigidBody2D* rb = shape.attachedBody();
    Body2DState* attached = rb && rb->world() == &owner ? rb->state() : nullptr;
    const Affine2D placement = shapePlacement(shape, attached ? rb : nullptr);
    if (s.built && s.attached == attached && s.friction == shape.friction && s.bounciness == shape.bounciness &&
        s.builtPlacement.near(placement) && s.builtPaths == shape.paths)
        return;
    buildFixtures(s, attached, placement);
}

void Physics2DWorld::Internals::buildFixtures(Shape2DState& s, Body2DState* attached, const Affine2D& placement) {
    PolygonShape2D& shape = *s.owner;
    // A bad shape that only moves is not reported again every step.
    const bool quiet = s.reported && s.builtPaths == shape.paths;
    dropFixtures(s);
    s.built = true;
    s.attached = attached;
    s.body = attached ? attached->body : ground;
    s.builtPaths = shape.paths;
    s.builtPlacement = placement;
    s.friction = shape.friction;
    s.bounciness = shape.bounciness;
    if (attached) attached->massDirty = true;

    bool anyPath = false;
    std::vector<Path2D> placed = shape.paths;
    for (Path2D& p : placed) {
        anyPath = anyPath || p.size() >= 3;
        for (Vec2& v : p) v = placement.apply(v);
    }
    if (!anyPath) return; // an empty shape collides with nothing, quietly
    const PolygonTriangulation& tri = shape.triangulation(placed);
    s.reported = !tri.error.empty();
    if (!tri.error.empty()) {
        if (quiet) return;
        Log::error("physics2d: \"" + shape.object().path() + "\": the shape has no usable area (" + tri.error +
                   "); it collides with nothing");
        return;
    }
    b2FixtureDef def;
    def.density = 1; // the body's mass is spread by area, see applyMass
    def.friction = std::clamp(shape.friction, 0.0f, 1.0f);
    def.restitution = std::clamp(shape.bounciness, 0.0f, 1.0f);
    b2PolygonShape poly;
    def.shape = &poly;
    for (size_t i = 0; i + 2 < tri.indices.size(); i += 3) {
        const b2Vec2 corners[3] = {toB2(tri.points[tri.indices[i]]), toB2(tri.points[tri.indices[i + 1]]),
                                   toB2(tri.points[tri.indices[i + 2]])};
        if (!usableTriangle(corners[0], corners[1], corners[2])) continue;
        poly.Set(corners, 3);
        s.fixtures.push_back(s.body->CreateFixture(&def));
    }
}

} // namespace sb
