/*
 * Sets up the shared scene for the physics tests and turns the calls a behaviour receives into
 * strings that tests can compare. The constructor registers the world before starting the empty
 * scene, so objects made later by the helpers take part in the simulation, which advances only
 * when a test calls steps().
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include <algorithm>

namespace sb::phystest {

void Recorder::onContactBegin(const Contact& c) {
    calls.push_back("begin:" + c.other->name);
    // Kept for both begin and end, so it describes whichever call came last.
    lastContact = c;
}
void Recorder::onContactEnd(const Contact& c) {
    calls.push_back("end:" + c.other->name);
    lastContact = c;
}
void Recorder::onTriggerEnter(Collider3D& other) { calls.push_back("enter:" + other.object().name); }
void Recorder::onTriggerExit(Collider3D& other) { calls.push_back("exit:" + other.object().name); }

int Recorder::count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

PhysicsTest::PhysicsTest() {
    Log::setEcho(false);
    engine.addSystem(&world);
    scene = &engine.startEmptyScene("Physics");
}

PhysicsTest::~PhysicsTest() { Log::setEcho(true); }

void PhysicsTest::steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
}

SceneObject* PhysicsTest::ground(const std::string& name, Vec3 size) {
    SceneObject* o = scene->createObject(name);
    // Lowers the centre by half the height: with size.y = 1 it lies at -0.5 and the top at 0.
    o->transform().setPosition({0, -size.y * 0.5f, 0});
    o->addComponent<BoxShape>()->size = size;
    return o;
}

SceneObject* PhysicsTest::box(const std::string& name, Vec3 position, Vec3 size, bool body) {
    SceneObject* o = scene->createObject(name);
    o->transform().setPosition(position);
    // Without a body the shape that follows is a static collider.
    if (body) o->addComponent<RigidBody3D>();
    o->addComponent<BoxShape>()->size = size;
    return o;
}

SceneObject* PhysicsTest::ball(const std::string& name, Vec3 position, float radius, bool body) {
    SceneObject* o = scene->createObject(name);
    o->transform().setPosition(position);
    if (body) o->addComponent<RigidBody3D>();
    o->addComponent<SphereShape>()->radius = radius;
    return o;
}

} // namespace sb::phystest
