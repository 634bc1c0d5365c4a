/*
 * Boots a race scene headless in a world of its own, drives it with a simulated finger and reads
 * back what was shown, felt and traced. A test calls boot() first, then fingerDown(), drive() once
 * a frame and fingerUp(). The player, interface and bot pointers belong to the loaded scene, so
 * they are good only as long as that world lives.
 */
#include "RaceFixture.h"

#include "controls/DragMouseToMove.h"
#include "engine/physics/Collider3D.h"
#include "minigames/race/Pavu_Bouncer.h"
#include "engine/core/Trace.h"
#include "engine/core/ViewCamera.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/RigidBody3D.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;
using namespace sb;

namespace sbtest {

// The save directory is named after the running test and emptied first, so nothing an earlier run
// left there is read. It is made once per test: a test that boots several times gives each world
// the same one.
void RaceFixture::SetUp() {
    Log::setEcho(false);
    root = fs::temp_directory_path() /
           ("sb-race-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    saveDir = root / "save";
    fs::create_directories(saveDir);
    Trace::setObserver([](void* self, const nlohmann::json& l) { static_cast<RaceFixture*>(self)->trace.push_back(l); },
                       this);
}

void RaceFixture::TearDown() {
    // The world goes while the observer is still set, so trace lines written during its
    // destruction still have a live fixture to land in.
    world.reset();
    engine = nullptr;
    Trace::setObserver(nullptr, nullptr);
    fs::remove_all(root);
}

int RaceFixture::raceIndex() const { return world->sceneIndex(level); }

void RaceFixture::boot(uint64_t seed, const std::string& name, bool drawn) {
    // Set before raceIndex() is called below, which looks the scene up by this name.
    level = name;
    GameWorldOptions o;
    o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
    o.saveDir = saveDir.string();
    o.seed = seed;
    o.physics2d = false;
    o.render = o.fillWithoutDrawing = drawn;
    // The new world is built before the assignment destroys an old one, so tests that boot
    // repeatedly reset `world` first.
    world = std::make_unique<GameWorld>(o);
    engine = &world->engine();
    ASSERT_TRUE(engine->loadBuildList());
    // Index 0 is refused along with negative ones: a race is expected after the first scene.
    const int race = raceIndex();
    ASSERT_GT(race, 0) << "the race is not in the build list";
    ASSERT_TRUE(engine->startScene(race)) << engine->lastLoadError();
    refresh();
    ASSERT_TRUE(player && ui);
}

void RaceFixture::refresh() {
    player = scene().findObjectOfType<Pavu_Player>();
    ui = scene().findObjectOfType<UIController>();
    bots = scene().findObjectsOfType<Pavu_Bot>();
}

void RaceFixture::frames(int n) { world->frames(n); }

bool RaceFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    // A path that finds nothing counts as not visible, so a mistyped path also satisfies an
    // EXPECT_FALSE.
    return o && o->isVisible();
}

void RaceFixture::click(const std::string& path) {
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(world->click(path)) << path << " is not shown";
}

void RaceFixture::startRace() {
    click("GameRoot/UI/Canvas/StartPanel");
    seconds(1.5);
}

void RaceFixture::fingerDown(float x, RaceAutopilot::Style style) {
    // The pilot is bound to the current engine, so after another boot() the finger must be put
    // down anew before driving.
    pilot_ = std::make_unique<RaceAutopilot>(*engine, style);
    pilot_->fingerDown(x);
    frames(1);
}

void RaceFixture::fingerUp() {
    if (pilot_) pilot_->fingerUp();
    frames(1);
}

void RaceFixture::steerTo(float worldX) {
    if (pilot_) pilot_->steerTo(worldX);
}

bool isFreeDuck(const SceneObject& duck) { return RaceAutopilot::isFreeDuck(duck); }

void RaceFixture::drive() {
    // With no pilot this just lets one frame pass.
    if (pilot_) pilot_->drive();
    frames(1);
}

void RaceFixture::place(SceneObject& racer, Vec3 position) {
    // Agent and body are both moved, so that they agree on where the racer is; the transform is
    // set directly only when there is no body.
    if (auto* agent = racer.getComponent<NavAgent>(); agent && agent->enabled()) agent->warp(position);
    if (auto* body = racer.getComponent<RigidBody3D>()) body->setPosition(position);
    else racer.transform().setPosition(position);
}

std::vector<std::string> RaceFixture::presets() const {
    std::vector<std::string> out;
    // Reads the world's haptic calls afresh each time, so counts cover the current world, whereas
    // `trace` grows across boots until a test clears it.
    for (const HapticCall& c : world->haptics().calls())
        if (c.kind == HapticCallKind::Preset) out.push_back(hapticPresetName(c.preset));
    return out;
}

int RaceFixture::countPreset(const std::string& name) const {
    int n = 0;
    for (const std::string& p : presets()) n += p == name;
    return n;
}

std::vector<nlohmann::json> RaceFixture::traceOf(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace)
        if (l.value("event", "") == event) out.push_back(l);
    return out;
}

} // namespace sbtest
