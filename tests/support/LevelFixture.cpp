/*
 * Runs a shipped level inside a test: SetUp prepares an empty save folder and starts collecting
 * trace lines, boot builds a world and starts the level in it, and the pointer helpers play it
 * frame by frame. SetUp has to come before boot, and boot before anything that touches the world.
 * Pointer input goes both to the world and, through record, to the optional input script. The
 * checks read the scene, the world's haptic calls and the trace, which keeps growing over the
 * whole test even when several levels are booted.
 */
#include "tests/support/LevelFixture.h"

#include "tests/support/FrameWorkReport.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/ViewCamera.h"
#include "engine/haptics/HapticPreset.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace sb;

namespace sbtest {

std::vector<std::string> shippedLevelNames() {
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/data/build.json");
    // Parsing is told not to throw: a missing or malformed file gives a value that is not an
    // object, and the list comes back empty.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (!j.is_object() || !j["scenes"].is_array()) return names;
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        std::string path = j["scenes"][i].get<std::string>();
        // The 6 stands for the slash plus ".json". For "scenes/Race.json", 16 characters with the
        // slash at 6, it takes 16 - 6 - 6 = 4 characters from position 7: "Race".
        names.push_back(path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 6));
    }
    return names;
}

void LevelFixture::SetUp() {
    Log::setEcho(std::getenv("SB_TEST_ECHO") != nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised tests have slashes in their names, which would turn the folder name into
    // nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    root = fs::temp_directory_path() / ("sb-level-" + name);
    // A run that was cut short may have left its folder behind; its save would otherwise leak into
    // this one.
    fs::remove_all(root);
    saveDir = root / "save";
    fs::create_directories(saveDir);
    Trace::setObserver(
        [](void* self, const nlohmann::json& l) { static_cast<LevelFixture*>(self)->trace.push_back(l); }, this);
}

// The order matters. The report needs the living world, and resetting the script is what writes
// its file. The observer holds a raw pointer to this fixture, so it is cleared before the fixture
// goes, but after the world, whose last trace lines can still arrive.
void LevelFixture::TearDown() {
    if (world) reportFrameWork(*world);
    script_.reset();
    world.reset();
    engine = nullptr;
    Trace::setObserver(nullptr, nullptr);
    fs::remove_all(root);
}

void LevelFixture::boot(const std::string& name, uint64_t seed) {
    GameWorldOptions o;
    o.dataDir = dataDir.empty() ? std::string(SB_SOURCE_DIR) + "/data" : dataDir.string();
    o.saveDir = saveDir.string();
    o.seed = seed;
    if (world) reportFrameWork(*world); // a test that plays one level after another
    // Destroying the old script writes its file now; a later script with events opens the same
    // path afresh and replaces it.
    script_.reset();
    world = std::make_unique<GameWorld>(o);
    engine = &world->engine();
    script_.emplace("SB_LEVEL_SCRIPT");
    // A level that did not start leaves nothing to play: end the test here (the
    // exception fails it) rather than let its body reach into a missing scene.
    auto require = [&](bool ok, const std::string& what) {
        if (!ok) throw std::runtime_error(name + ": " + what);
    };
    require(engine->loadBuildList(), "the build list cannot be read");
    const int index = world->sceneIndex(name);
    // Index 0 is the loader, so it is refused along with names that are not found.
    require(index > 0, "not a level of the build list");
    require(engine->startScene(index), engine->lastLoadError());
    ui = scene().findObjectOfType<UIController>();
    gc = scene().findObjectOfType<GameController>();
    require(ui && gc, "no game root");
    frames(1);
}

// A failed assertion returns from this helper alone. The test is marked as failed, but its body
// goes on after the call.
void LevelFixture::click(const std::string& path) {
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(pressAndRelease(world->clickPoint(path))) << path << " is not shown";
}

void LevelFixture::tap(const std::string& path) {
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(pressAndRelease(world->tapPoint(path))) << path << " has no collider in front of the main camera";
}

void LevelFixture::record(const char* type, Vec2 p) {
    if (script_ && engine) script_->pointer(*engine, type, p);
}

// Press and release get a frame apiece, so the game sees them as separate events. Each is recorded
// before its frame runs, because the script numbers an event by the frame about to come. Without a
// point nothing is sent, and the caller's assertion reports it.
bool LevelFixture::pressAndRelease(std::optional<Vec2> p) {
    if (!p) return false;
    record("pointer_down", *p);
    world->pointerDown(*p);
    world->frame();
    record("pointer_up", *p);
    world->pointerUp(*p);
    world->frame();
    return true;
}

// The position is remembered because fingerUp takes none: it releases wherever the finger last
// was.
void LevelFixture::fingerDown(Vec2 p) {
    finger_ = p;
    record("pointer_down", p);
    world->pointerDown(p);
    frames(1);
}

void LevelFixture::fingerMove(Vec2 p) {
    finger_ = p;
    record("pointer_move", p);
    world->pointerMove(p);
    frames(1);
}

void LevelFixture::fingerUp() {
    record("pointer_up", finger_);
    world->pointerUp(finger_);
    frames(1);
}

// With the default 20 steps, a drag from x = 100 to 300 is at t = 5 / 20 = 0.25, x = 150, on the
// fifth move. It takes 1 + 20 + 1 + 1 = 23 frames in all.
void LevelFixture::drag(Vec2 from, Vec2 to, int steps, int holdFrames) {
    fingerDown(from);
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        fingerMove(from + (to - from) * t);
    }
    frames(holdFrames);
    fingerUp();
}

Vec2 LevelFixture::screenPointOf(const std::string& path) const {
    SceneObject* o = find(path);
    ViewCamera* cam = ViewCamera::main(scene());
    // The fatal assertions cannot be used in a function that returns a value, so this marks the
    // test as failed and the next line returns a default point.
    EXPECT_TRUE(o && cam) << path;
    if (!o || !cam) return {};
    Vec3 p = cam->worldToScreen(o->transform().position());
    return {p.x, p.y};
}

int LevelFixture::money() const {
    // Looked up afresh rather than through gc, which is empty once another level has replaced the
    // booted one. Without a world, scene or controller the answer is -1.
    GameController* c = world && world->scene() ? world->scene()->findObjectOfType<GameController>() : nullptr;
    return c ? c->currentMoney : -1;
}

// An object that does not exist counts as not visible, so a test can poll for a panel without
// checking first.
bool LevelFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->isVisible();
}

bool LevelFixture::levelCompleteShown() const {
    return visible("GameRoot/UI/Canvas/LevelCompleteStarsPanel") ||
           visible("GameRoot/UI/Canvas/LevelCompleteScorePanel");
}

bool LevelFixture::gameOverShown() const { return visible("GameRoot/UI/Canvas/GameOverPanel"); }

std::vector<std::string> LevelFixture::presets() const {
    std::vector<std::string> out;
    // These calls belong to the current world, so unlike the trace they start over with the next
    // boot.
    for (const HapticCall& c : world->haptics().calls())
        if (c.kind == HapticCallKind::Preset && !c.ignored) out.push_back(hapticPresetName(c.preset));
    return out;
}

int LevelFixture::countPreset(const std::string& name) const {
    int n = 0;
    for (const std::string& p : presets()) n += p == name;
    return n;
}

// Trace lines differ in their keys, so each lookup has an empty default and a line lacking one
// simply does not match.
int LevelFixture::countSound(const std::string& clip) const {
    int n = 0;
    for (const auto& l : trace)
        n += l.value("event", "") == "sound" && l.value("call", "") == "play" && l.value("clip", "") == clip;
    return n;
}

std::vector<nlohmann::json> LevelFixture::traceOf(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : trace)
        if (l.value("event", "") == event) out.push_back(l);
    return out;
}

} // namespace sbtest
