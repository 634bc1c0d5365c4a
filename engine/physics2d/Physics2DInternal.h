// Box2D-side state of the 2D physics components. Private to engine/physics2d:
// only its .cpp files include it, so no Box2D type reaches a public header.
#pragma once

#include "engine/core/Scene.h"
#include "engine/physics2d/Physics2DWorld.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "engine/physics2d/RigidBody2D.h"

#include <box2d/box2d.h>

#include <array>
#include <memory>
#include <vector>

namespace sb {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

// A 2D affine map: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine2D {
    std::array<float, 6> m{1, 0, 0, 1, 0, 0};
    Vec2 apply(Vec2 p) const { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }
    // Equal within float noise (a body written back and read again is not bit-exact).
    bool near(const Affine2D& o) const;
};

// The 2D pose of a body's object: world X, Y and the turn about Z (radians).
struct Pose2D {
    Vec2 position;
    float angle = 0;
};
Pose2D poseOf(const SceneTransform& t);
// Local shape points to the space of `body` (the world's when null), through
// the shape object's transform.
Affine2D shapePlacement(const PolygonShape2D& shape, const RigidBody2D* body);

struct Body2DState {
    RigidBody2D* owner = nullptr;
    b2Body* body = nullptr;
    // Settings as applied to Box2D, to notice field writes.
    BodyType2D type = BodyType2D::Dynamic;
    float mass = 1, linearDrag = 0, angularDrag = 0, gravityScale = 1;
    bool fixedRotation = false;
    bool massDirty = true;
    // The transform as this world last left it, to notice moves by hand.
    Vec3 writtenPosition;
    Quat writtenRotation;
    float writtenAngle = 0;
    int depth = 0;
};

struct Shape2DState {
    PolygonShape2D* owner = nullptr;
    b2Body* body = nullptr; // holds the fixtures; null while none are made
    Body2DState* attached = nullptr;
    std::vector<b2Fixture*> fixtures;
    // What the fixtures were made from.
    std::vector<Path2D> builtPaths;
    Affine2D builtPlacement;
    float friction = 0, bounciness = 0;
    bool built = false;
    bool reported = false; // the built paths had no usable area, and said so
};

struct Physics2DWorld::Internals {
    explicit Internals(Physics2DWorld& w);
    ~Internals();

    Physics2DWorld& owner;
    b2World world;
    b2Body* ground = nullptr; // static body at the origin for shapes without one
    std::vector<std::unique_ptr<Body2DState>> bodies;
    std::vector<std::unique_ptr<Shape2DState>> shapes;
    std::vector<Body2DState*> writeOrder; // parents before children
    bool orderDirty = true;
    int velocityIterations = 8;
    int positionIterations = 3;

    void prepare();
    void checkBodySettings(Body2DState& b);
    void applyMass(Body2DState& b);
    void placeFromTransform(Body2DState& b);
    void noteWritten(Body2DState& b);
    void checkShape(Shape2DState& s);
    void buildFixtures(Shape2DState& s, Body2DState* attached, const Affine2D& placement);
    void dropFixtures(Shape2DState& s);
    void writeBack();
};

} // namespace sb
