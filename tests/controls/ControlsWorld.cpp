#include "tests/controls/ControlsWorld.h"

#include "engine/core/Scene.h"

using namespace sb;

namespace sbtest {

void ControlsWorld::SetUp() {
    Log::setEcho(false);
    engine.addSystem(&physics);
    engine.addSystem(&physics2d);
    engine.addSystem(&ui);
    engine.physics().gravity = {};
    scene = &engine.startEmptyScene("Controls");
    SceneObject* cam = scene->createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 0, -10});
    camera = cam->addComponent<ViewCamera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
}

void ControlsWorld::frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
}

void ControlsWorld::steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
}

void ControlsWorld::press(Vec2 at) {
    finger = at;
    engine.input().queuePointer(true, at);
}

void ControlsWorld::moveTo(Vec2 at) {
    finger = at;
    engine.input().queuePointerMove(at);
}

void ControlsWorld::release() { engine.input().queuePointer(false, finger); }

Vec2 ControlsWorld::screenOf(Vec3 world) const {
    Vec3 s = camera->worldToScreen(world);
    return {s.x, s.y};
}

} // namespace sbtest
