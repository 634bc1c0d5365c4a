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
    // The scene goes first (its behaviours use the systems), then the systems, then the engine.
    if (engine) engine->shutdown();
    nav.reset();
    physics.reset();
    uiSystem.reset();
    engine.reset();
    audio.reset();
    Trace::setObserver(nullptr, nullptr);
    fs::remove_all(root);
}

int RaceFixture::raceIndex() const {
    for (int i = 0; i < engine->sceneCount(); ++i)
        if (engine->buildList()[size_t(i)].path == "scenes/Race.json") return i;
    return -1;
}

void RaceFixture::boot(uint64_t seed) {
    EngineConfig c;
    c.dataDir = std::string(SB_SOURCE_DIR) + "/data";
    c.saveDir = saveDir.string();
    c.seed = seed;
    engine = std::make_unique<Engine>(c);
    uiSystem = std::make_unique<UiSystem>(*engine);
    physics = std::make_unique<PhysicsWorld>(*engine);
    nav = std::make_unique<NavSystem>(*engine);
    audio = std::make_unique<AudioDevice>(AudioOutput::Silent);
    engine->addSystem(uiSystem.get());
    engine->addSystem(physics.get());
    engine->addSystem(nav.get());
    engine->setService<Haptics>(&haptics);
    engine->setService<AudioDevice>(audio.get());
    analytics.open("", "test");
    engine->setService<Analytics>(&analytics);
    ASSERT_TRUE(engine->loadBuildList());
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

void RaceFixture::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine->frame(1.0 / 60);
        audio->update(1.0 / 60);
        haptics.advance(1.0 / 60);
    }
}

bool RaceFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
}

void RaceFixture::click(const std::string& path) {
    SceneObject* o = find(path);
    ASSERT_TRUE(o) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
    Vec2 c = uiSystem->elementCenter(*o);
    engine->input().queuePointer(true, c);
    frames(1);
    engine->input().queuePointer(false, c);
    frames(1);
}

void RaceFixture::startRace() {
    click("GameRoot/UI/Canvas/StartPanel");
    seconds(1.5);
}

void RaceFixture::fingerDown(float x) {
    finger_ = {x, engine->screenSize().y * 0.4f};
    pressX_ = x;
    objXAtPress_ = player->transform().position().x;
    engine->input().queuePointer(true, finger_);
    frames(1);
}

void RaceFixture::fingerUp() {
    engine->input().queuePointer(false, finger_);
    frames(1);
}

void RaceFixture::steerTo(float worldX) {
    auto* drag = player->object().getComponent<DragMouseToMove>();
    ViewCamera* cam = ViewCamera::main(scene());
    if (!drag || !cam) return;
    // World x per screen pixel at the swimmer's depth, with the drag's sensitivity.
    const float s = drag->sensitivity, y = finger_.y * s, d = drag->mZCoord;
    const float perPixel = cam->screenToWorld({s * (pressX_ + 1), y, d}).x - cam->screenToWorld({s * pressX_, y, d}).x;
    if (perPixel == 0) return;
    finger_.x = pressX_ + (worldX - objXAtPress_) / perPixel;
    engine->input().queuePointerMove(finger_);
}

namespace {

// The lane nearest to the swimmer that no obstacle in the next `look` units
// blocks, keeping out of the rivals' way when it can.
float clearLane(Scene& s, Vec3 p, float look) {
    std::vector<std::pair<float, float>> hard, soft;
    for (SceneObject* o : s.findAllWithTag("Obstacle")) {
        auto* c = o->getComponent<Collider3D>();
        if (!c) continue;
        Vec3 lo, hi;
        c->bounds(lo, hi);
        if (hi.z < p.z - 1.5f || lo.z > p.z + look) continue;
        hard.push_back({lo.x - 0.7f, hi.x + 0.7f});
    }
    for (SceneObject* o : s.findAllWithTag("Bot")) {
        Vec3 q = o->transform().position();
        if (q.z > p.z - 2 && q.z < p.z + 5) soft.push_back({q.x - 1.3f, q.x + 1.3f});
    }
    float best = p.x, bestCost = INFINITY;
    for (int i = 0; i <= 76; ++i) {
        const float x = -3.8f + 0.1f * float(i);
        float cost = std::fabs(x - p.x);
        for (auto& b : hard) cost += (x > b.first && x < b.second) ? 1000.0f : 0.0f;
        for (auto& b : soft) cost += (x > b.first && x < b.second) ? 50.0f : 0.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    }
    return best;
}

} // namespace

bool isFreeDuck(const SceneObject& duck) {
    for (const SceneTransform* t = duck.transform().parent(); t; t = t->parent())
        if (t->object().tag == "Player" || t->object().tag == "Bot" || !t->object().activeSelf()) return false;
    return duck.activeInHierarchy();
}

void RaceFixture::drive() {
    const Vec3 p = player->transform().position();
    float target = clearLane(scene(), p, 7);
    if (!player->curDuck && !player->hasCrossedFinishLine) {
        // In the air: where it comes down (the swimmer keeps its forward speed), and the
        // free duck nearest that point.
        auto* body = player->object().getComponent<RigidBody3D>();
        const float vy = body ? body->velocity().y : 0, h = std::max(0.0f, p.y + 1.4f);
        const float landZ = p.z + player->speed * (vy + std::sqrt(vy * vy + 20 * h)) / 10;
        float nearest = 6;
        for (SceneObject* d : scene().findAllWithTag("Target"))
            if (isFreeDuck(*d) && std::fabs(d->transform().position().z - landZ) < nearest) {
                nearest = std::fabs(d->transform().position().z - landZ);
                target = d->transform().position().x;
            }
    }
    if (player->hasCrossedFinishLine) {
        float nearest = INFINITY;
        for (Pavu_Bouncer* b : scene().findObjectsOfType<Pavu_Bouncer>()) {
            const Vec3 q = b->transform().position();
            if (q.z > p.z - 3 && q.z < nearest) {
                nearest = q.z;
                target = q.x;
            }
        }
    }
    steerTo(target);
    frames(1);
}

void RaceFixture::place(SceneObject& racer, Vec3 position) {
    if (auto* agent = racer.getComponent<NavAgent>(); agent && agent->enabled()) agent->warp(position);
    if (auto* body = racer.getComponent<RigidBody3D>())
        body->setPosition(position);
    else
        racer.transform().setPosition(position);
}

std::vector<std::string> RaceFixture::presets() const {
    std::vector<std::string> out;
    for (const HapticCall& c : haptics.calls())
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
