// Small scenes built in code for the physics tests: an engine with a physics
// world, a ground, boxes and balls, and a behaviour that records what it is told.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb::phystest {

constexpr float kStep = 0.02f; // one frame of this length runs exactly one physics step

// Records contact, trigger and pointer calls as "begin:Other", "exit:Other", "down", ...
class Recorder : public Behaviour {
public:
    std::vector<std::string> calls;
    Contact lastContact;
    void onContactBegin(const Contact& c) override;
    void onContactEnd(const Contact& c) override;
    void onTriggerEnter(Collider3D& other) override;
    void onTriggerExit(Collider3D& other) override;
    void onPointerDown() override { calls.push_back("down"); }
    void onPointerUp() override { calls.push_back("up"); }
    int count(const std::string& call) const;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest();
    ~PhysicsTest() override;

    // Runs `n` frames of one physics step each.
    void steps(int n);
    void seconds(float s) { steps(int(s / kStep + 0.5f)); }

    // A static box whose top face is at y = 0.
    SceneObject* ground(const std::string& name = "Ground", Vec3 size = {40, 1, 40});
    SceneObject* box(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, bool body = true);
    SceneObject* ball(const std::string& name, Vec3 position, float radius = 0.5f, bool body = true);

    LogCapture log;
    Engine engine;
    PhysicsWorld world{engine};
    Scene* scene = nullptr;
};

} // namespace sb::phystest
