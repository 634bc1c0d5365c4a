// The 2D physics world: an engine system stepping a Box2D world in the XY
// plane with the engine's fixed step. The app (or a test) owns it and adds it
// with engine.addSystem(&world); the 2D components find it with
// engine().system<Physics2DWorld>().
//
// Each physics step, after the behaviours' physics-step calls:
//   1. gravity is the global gravity's X and Y (engine.physics().gravity),
//      unless setGravity() gave the 2D world its own;
//   2. changes made by gameplay are pushed in: new or removed bodies and
//      shapes, changed fields and paths, objects moved by hand (their bodies
//      are placed there);
//   3. the world steps; dynamic and kinematic bodies are written back to
//      their transforms, parents before children.
// 2D contacts are resolved but not reported to behaviours.
#pragma once

#include "engine/core/Engine.h"

#include <memory>
#include <optional>

namespace sb {

class RigidBody2D;
class PolygonShape2D;

class Physics2DWorld : public EngineSystem {
public:
    explicit Physics2DWorld(Engine& engine);
    ~Physics2DWorld() override;
    Physics2DWorld(const Physics2DWorld&) = delete;
    Physics2DWorld& operator=(const Physics2DWorld&) = delete;

    void sceneActivated(Scene& scene) override;
    void physicsStep(float dt) override;

    Engine& engine() const { return engine_; }

    // The gravity used by the next step, units/s².
    Vec2 gravity() const;
    // Gives the 2D world its own gravity instead of the global one's X and Y.
    void setGravity(Vec2 g) { ownGravity_ = g; }
    void useGlobalGravity() { ownGravity_.reset(); }

    // Solver passes per step (Box2D's velocity and position iterations).
    void setIterations(int velocity, int position);

    int bodyCount() const;
    int shapeCount() const;
    // Touching shape pairs after the last step.
    int contactCount() const;

    // --- component side ---------------------------------------------------------------
    struct Internals;
    Internals& internals() { return *in_; }
    void addBody(RigidBody2D& b);
    void removeBody(RigidBody2D& b);
    void addShape(PolygonShape2D& s);
    void removeShape(PolygonShape2D& s);

private:
    Engine& engine_;
    std::unique_ptr<Internals> in_;
    std::optional<Vec2> ownGravity_;
};

// The 2D world of the engine `b` runs in, or nullptr.
Physics2DWorld* findPhysics2DWorld(const Behaviour& b);

} // namespace sb
