/*
 * Puts a shape's local paths into the space of the body that carries it, or of the world without
 * one, and cuts the filled area into triangles. attachedBody() finds the carrier, shapePlacement()
 * turns local points into its space, and bodySpacePaths() applies that to the stored paths.
 * createMesh() builds on those paths and then moves the result with the body if asked. The
 * triangulation is kept with the paths it was cut from, so unchanged body-space paths are not cut
 * again. Registration with the 2D world follows enabling and disabling.
 */
#include "engine/physics2d/PolygonShape2D.h"

#include "engine/core/Log.h"
#include "engine/geometry/Triangulate.h"
#include "engine/physics2d/Physics2DInternal.h"

#include <cmath>

namespace sb {

SB_REGISTER(PolygonShape2D, Behaviour) {
    t.field("paths", &PolygonShape2D::paths, "closed paths, local units; edit through the calls below or directly")
        .field("friction", &PolygonShape2D::friction, "0..1")
        .field("bounciness", &PolygonShape2D::bounciness, "0..1");
}

// Drops Z and the turns about X and Y; the angle is in radians, ready for cos and sin.
Pose2D poseOf(const SceneTransform& t) {
    const Vec3 p = t.position();
    return {{p.x, p.y}, t.eulerAngles().z * kDegToRad};
}

// The pose taken off has no scale, so any scale on the body's object stays in the shape's points.
// Example: with the body at (2, 0) turned 90 degrees, c is 0 and s is 1, and the world point (2,
// 3) becomes (3, 0) in body space.
Affine2D shapePlacement(const PolygonShape2D& shape, const RigidBody2D* body) {
    const Mat4& toWorld = shape.transform().localToWorld();
    Pose2D pose;
    if (body) pose = poseOf(body->transform());
    const float c = std::cos(pose.angle), s = std::sin(pose.angle);
    // World XY to body space: undo the body's position, then its turn.
    auto toBody = [&](Vec3 local) {
        const Vec3 w = toWorld.transformPoint(local);
        const float x = w.x - pose.position.x, y = w.y - pose.position.y;
        return Vec2{c * x + s * y, -s * x + c * y};
    };
    // Three probes give the whole map: the origin is its translation, and the two unit points less
    // the origin are its X and Y columns.
    const Vec2 o = toBody({0, 0, 0});
    const Vec2 ex = toBody({1, 0, 0}) - o;
    const Vec2 ey = toBody({0, 1, 0}) - o;
    Affine2D a;
    a.m = {ex.x, ex.y, ey.x, ey.y, o.x, o.y};
    return a;
}

void PolygonShape2D::onEnable() {
    if (Physics2DWorld* w = findPhysics2DWorld(*this)) w->addShape(*this);
}

void PolygonShape2D::onDisable() {
    if (world_) world_->removeShape(*this);
}

// Covers a shape destroyed while world_ is still set.
PolygonShape2D::~PolygonShape2D() {
    if (world_) world_->removeShape(*this);
}

void PolygonShape2D::setPathCount(int count) {
    if (count < 0) {
        Log::error("physics2d: \"" + object().path() + "\": path count " + std::to_string(count) +
                   " is negative; refused");
        return;
    }
    paths.resize(size_t(count));
}

Path2D PolygonShape2D::path(int index) const {
    if (index < 0 || index >= pathCount()) {
        Log::error("physics2d: \"" + object().path() + "\": no path " + std::to_string(index) + " (the shape has " +
                   std::to_string(pathCount()) + ")");
        return {};
    }
    return paths[size_t(index)];
}

void PolygonShape2D::setPath(int index, const Path2D& points) {
    if (index < 0 || index >= pathCount()) {
        Log::error("physics2d: \"" + object().path() + "\": cannot set path " + std::to_string(index) +
                   " of a shape with " + std::to_string(pathCount()) + "; set the path count first");
        return;
    }
    // Checked before the write, so a refused path leaves the old one in place. Points written
    // straight into paths do not pass here; createMesh() tests its placed points itself.
    if (!pathsFinite({points})) {
        Log::error("physics2d: \"" + object().path() + "\": path " + std::to_string(index) +
                   " has a non-finite point; refused");
        return;
    }
    paths[size_t(index)] = points;
}

// Looked up afresh on each call. A disabled or dying body is passed over, so the shape then
// belongs to the next usable one above.
RigidBody2D* PolygonShape2D::attachedBody() const {
    for (const SceneTransform* t = &transform(); t; t = t->parent())
        for (RigidBody2D* rb : t->object().getComponents<RigidBody2D>())
            if (rb->isEnabledAndVisible() && !rb->isBeingDestroyed()) return rb;
    return nullptr;
}

int PolygonShape2D::fixtureCount() const { return state_ ? int(state_->fixtures.size()) : 0; }

// Works on a copy and keeps empty paths, so the indexes match those of paths.
std::vector<Path2D> PolygonShape2D::bodySpacePaths() const {
    const Affine2D placement = shapePlacement(*this, attachedBody());
    std::vector<Path2D> out = paths;
    for (Path2D& p : out)
        for (Vec2& v : p) v = placement.apply(v);
    return out;
}

MeshData PolygonShape2D::createMesh(bool useBodyPosition, bool useBodyRotation) const {
    // The body-space shape is the one the world cuts for its collision pieces: it is
    // cut once, then turned and moved with the body when asked.
    const std::vector<Path2D> bodySpace = bodySpacePaths();
    float c = 1, s = 0;
    Vec2 offset;
    if (const RigidBody2D* body = attachedBody(); body && (useBodyPosition || useBodyRotation)) {
        const Pose2D pose = poseOf(body->transform());
        c = useBodyRotation ? std::cos(pose.angle) : 1.0f;
        s = useBodyRotation ? std::sin(pose.angle) : 0.0f;
        offset = useBodyPosition ? pose.position : Vec2{};
    }
    // Turn first, then move. For a body at (5, 0) turned 90 degrees, (1, 0) goes to (5, 1) with
    // both flags, to (6, 0) with position alone and to (0, 1) with rotation alone.
    auto place = [&](Vec2 v) { return Vec2{c * v.x - s * v.y, s * v.x + c * v.y} + offset; };
    std::vector<Path2D> placed = bodySpace;
    for (Path2D& p : placed)
        for (Vec2& v : p) v = place(v);
    bool anyPath = false;
    for (const Path2D& p : placed) anyPath = anyPath || p.size() >= 3;
    if (!anyPath || !pathsFinite(placed)) {
        Log::error("physics2d: \"" + object().path() + "\": no mesh made of a shape " +
                   (anyPath ? "with a non-finite point" : "without a path of 3 points"));
        return {};
    }
    TriangulateOptions options;
    options.uvsFromBounds = true;
    options.normals = true;
    // Looked up by the body-space paths, so a moving body does not spoil the kept result. This is
    // a copy: placing its points must not touch the kept one, which stays in body space.
    PolygonTriangulation tri = triangulation(bodySpace);
    for (Vec2& v : tri.points) v = place(v);
    return triangulatedMesh(placed, tri, options);
}

// Any difference in the points causes a new cut. The returned reference lasts until a call with
// other paths replaces the object.
const PolygonTriangulation& PolygonShape2D::triangulation(const std::vector<Path2D>& placed) const {
    if (!triangulation_ || triangulated_ != placed) {
        triangulation_ = std::make_unique<PolygonTriangulation>(triangulatePathsIndexed(placed));
        triangulated_ = placed;
    }
    return *triangulation_;
}

} // namespace sb
