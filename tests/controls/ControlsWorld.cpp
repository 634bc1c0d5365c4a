/*
 * Builds and drives the world the control tests share: an empty scene seen by one camera, and a
 * finger whose events wait until the next frame. Pressing and moving record the finger's position,
 * because the release lifts it where it was last put, so a test presses first and runs a frame
 * between events.
 */
#include "tests/controls/ControlsWorld.h"

#include "engine/core/Scene.h"

using namespace sb;

namespace sbtest {

GameWorldOptions ControlsWorld::options() {
    GameWorldOptions o = GameWorldOptions::bare();
    o.physics = o.physics2d = o.ui = true;
    return o;
}

void ControlsWorld::SetUp() {
    Log::setEcho(false);
    // Without gravity a body leaves its place only when a control or the test moves it.
    engine.physics().gravity = {};
    scene = &engine.startEmptyScene("Controls");
    SceneObject* cam = scene->createObject("Main Camera");
    cam->transform().setPosition({0, 0, -10});
    camera = cam->addComponent<ViewCamera>();
    camera->isMain = true;
    camera->orthographic = true;
    camera->orthographicSize = 5;
}

void ControlsWorld::frames(int n) { world.frames(n); }

void ControlsWorld::steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(0.02);
}

void ControlsWorld::press(Vec2 at) {
    finger = at;
    world.pointerDown(at);
}

void ControlsWorld::moveTo(Vec2 at) {
    finger = at;
    world.pointerMove(at);
}

void ControlsWorld::release() { world.pointerUp(finger); }

Vec2 ControlsWorld::screenOf(Vec3 world) const {
    Vec3 s = camera->worldToScreen(world);
    return {s.x, s.y};
}

} // namespace sbtest
