// The running game for the control tests (GameWorld with 3D and 2D physics and
// the interface) on an empty scene with an orthographic main camera at (0, 0, -10) looking along +Z, so that 192
// screen pixels are one world unit at any depth and the screen centre
// (540, 960) shows the world Z axis. The finger goes through the program's own
// input path: queued on Input by GameWorld, sampled by the frame, pressed on
// colliders and interface elements by their systems.
#pragma once

#include "app/GameWorld.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace sbtest {

constexpr float kPixelsPerUnit = 192;
const sb::Vec2 kCentre{540, 960};

class ControlsWorld : public ::testing::Test {
protected:
    void SetUp() override;

    // One frame of 1/60 s (a physics step falls in most of them).
    void frames(int n);
    // Frames of 0.02 s: exactly one physics step each.
    void steps(int n);

    void press(sb::Vec2 at);
    void moveTo(sb::Vec2 at);
    void release();
    // Where the main camera shows a world point.
    sb::Vec2 screenOf(sb::Vec3 world) const;

    // An object added inactive, given its parts, then switched on (so that its
    // behaviours are created after their fields are set by `build`).
    template <class F>
    sb::SceneObject* make(const std::string& name, sb::Vec3 at, F&& build) {
        sb::SceneObject* o = scene->createObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        build(*o);
        o->setActive(true);
        return o;
    }

    static sb::GameWorldOptions options();

    sb::LogCapture log;
    sb::GameWorld world{options()};
    sb::Engine& engine = world.engine();
    sb::PhysicsWorld& physics = *world.physics();
    sb::Scene* scene = nullptr;
    sb::ViewCamera* camera = nullptr;
    sb::Vec2 finger;
};

} // namespace sbtest
