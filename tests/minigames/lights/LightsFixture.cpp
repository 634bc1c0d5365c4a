/*
 * Builds scene objects as JSON, boots a lights level from a private copy of the data folder, and
 * gives tests the means to press things and read the outcome. Both boot methods end in start(),
 * which creates the world, loads the scene and caches raw pointers into it. Those pointers last
 * only until stop(), which runs before each new boot and at teardown. Saved progress must be set
 * before a boot, while presses and lookups need a level already running.
 */
#include "LightsFixture.h"

#include "engine/core/SceneLoader.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/Collider3D.h"

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace sb;
using nlohmann::json;

namespace sbtest {

// `confettiId` must be the id given to confettiObject() in the same board. The wall material is
// the file SetUp() writes.
json controllerObject(int id, int confettiId, const json& wallColors) {
    return {{"id", id},
            {"name", "LevelController"},
            {"components",
             {{{"type", "Kexo_LevelController"},
               {"fields",
                {{"wallMat", {{"asset", "materials/Wall.json"}}},
                 {"wallColors", wallColors},
                 {"defaultWallColor", {0.5, 0.6, 0.7, 1}},
                 {"confettiHolder", confettiId}}}}}}};
}

// The object starts inactive. With no looping and a rate of zero, the burst of 20 at time 0 is the
// only emission set.
json confettiObject(int id) {
    return {
        {"id", id},
        {"name", "WinConfetti"},
        {"active", false},
        {"components",
         {{{"type", "ParticleEmitter"},
           {"fields",
            {{"looping", false}, {"duration", 1}, {"rateOverTime", 0}, {"bursts", {{{"time", 0}, {"count", 20}}}}}}}}}};
}

// The glass child has no id of its own, so it is referred to by its parent's id and its name: bulb
// 10 gives "10/Glass". It starts at 0.9 grey, which equals neither the lit nor the unlit colour,
// so a colour written by the bulb can be told from the starting one.
json bulbObject(int id, const std::string& name, const std::vector<int>& switchIds, bool isOn) {
    return {{"id", id},
            {"name", name},
            {"position", {0, 3, 0}},
            {"components",
             {{{"type", "Kexo_Light"},
               {"fields",
                {{"connectedSwitchs", switchIds},
                 {"isOn", isOn},
                 {"bulb", std::to_string(id) + "/Glass"},
                 {"emitColor", {0.2, 0.1, 0, 1}},
                 {"unlitBaseColor", {0.3, 0.3, 0.3, 1}},
                 {"litBaseColor", {1, 1, 0.5, 1}}}}}}},
            {"children",
             {{{"name", "Glass"},
               {"components",
                {{{"type", "RendererRef"},
                  {"fields", {{"materials", {{{"colors", {{"_BaseColor", {0.9, 0.9, 0.9, 1}}}}}}}}}}}}}}}};
}

// Columns are 1.2 apart and the boxes 0.8 wide, which leaves a gap of 0.4 so that neighbours do
// not overlap. Column 0 sits at x = -3 and column 5 at x = 3. `cable` must be 1 to 12, the
// material files SetUp() writes.
json switchObject(int id, const std::string& name, int column, int cable) {
    return {{"id", id},
            {"name", name},
            {"position", {-3 + 1.2 * column, -2, 0}},
            {"components",
             {{{"type", "Kexo_Switch"},
               {"fields",
                {{"switchMesh", std::to_string(id) + "/Lever"},
                 {"cableMat", {{"asset", "materials/Cable" + std::to_string(cable) + ".json"}}}}}},
              {{"type", "BoxShape"}, {"fields", {{"size", {0.8, 0.8, 0.5}}}}}}},
            {"children", {{{"name", "Lever"}, {"position", {0, -0.1, 0}}}}}};
}

void LightsFixture::SetUp() {
    Log::setEcho(false);
    // The rules are shown on small boards kept unwinnable on purpose (so that no
    // tap is refused after a win), which the game itself would refuse to start.
    enableSceneCheck("lights board", false);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("sb-lights-") + info->test_suite_name() + "-" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise turn the name into
    // nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    dataDir = root / "data";
    saveDir = root / "save";
    // fs::copy creates the target folder but not its missing parents, so the root has to exist
    // first. Working on a copy lets a boot overwrite build.json without touching the source tree.
    fs::create_directories(root);
    fs::copy(fs::path(SB_SOURCE_DIR) / "data", dataDir, fs::copy_options::recursive);
    fs::create_directories(dataDir / "materials");
    std::ofstream(dataDir / "materials/Wall.json")
        << R"({"type": "MaterialRef", "fields": {"colors": {"_BaseColor": [1, 1, 1, 1]}}})";
    // Emission starts at 0 in each cable file, so a different reading from cableStrength() shows a
    // change.
    for (int i = 1; i <= 12; ++i)
        std::ofstream(dataDir / ("materials/Cable" + std::to_string(i) + ".json"))
            << R"({"type": "MaterialRef", "fields": {"floats": {"_EmissionStrength": 0}}})";
}

// The world is dropped before the folders it was given are deleted. The scene check is switched
// back on because the setting outlives this fixture. By default GoogleTest catches an exception
// from the test body and still runs this, so a failed boot is cleaned up too.
void LightsFixture::TearDown() {
    stop();
    enableSceneCheck("lights board", true);
    fs::remove_all(root);
}

// The world owns what the raw pointers refer to, so they are cleared along with it. Calling this
// with no world is harmless.
void LightsFixture::stop() {
    world.reset();
    engine = nullptr;
    controller = nullptr;
    ui = nullptr;
    gc = nullptr;
}

void LightsFixture::require(bool ok, const std::string& what) {
    // A level that did not start leaves nothing to test: end the test here rather
    // than let it reach into a missing scene.
    if (!ok) throw std::runtime_error("level start failed: " + what);
}

// Only stores the number; start() writes it to the preferences. A negative value, the default,
// leaves them alone, while 0 is written like any other progress.
void LightsFixture::saveProgress(int progressedLevels) { savedProgress = progressedLevels; }

// Ids 1 and 2 are taken by the game root and the camera, so `objects` must use others. With
// `controllerFirst` the order is objects[0], game root, camera, then the rest; an empty list gives
// just the root and camera.
void LightsFixture::bootBoard(const json& objects, bool controllerFirst) {
    json gameRoot = {{"id", 1},
                     {"prefab", "prefabs/GameRoot.json"},
                     {"overrides", {{{"path", "UI/Canvas/StartPanel"}, {"active", false}}}}};
    json camera = {{"id", 2},
                   {"name", "Main Camera"},
                   {"position", {0, 0, -10}},
                   {"components", {{{"type", "ViewCamera"}, {"fields", {{"isMain", true}}}}}}};
    json list = json::array();
    size_t first = 0;
    if (controllerFirst && !objects.empty()) {
        list.push_back(objects[0]);
        first = 1;
    }
    list.push_back(gameRoot);
    list.push_back(camera);
    for (size_t i = first; i < objects.size(); ++i) list.push_back(objects[i]);
    std::ofstream(dataDir / "scenes/Board.json") << json{{"name", "Board"}, {"objects", list}}.dump(1);
    start(R"({"scenes": ["scenes/Loader.json", "scenes/Board.json", "scenes/Board.json"]})", "scenes/Board.json");
}

// The empty build text leaves build.json as it is in the copy, so a list written by an earlier
// bootBoard() in the same test would still be in place.
void LightsFixture::bootShipped(const std::string& scenePath) { start("", scenePath); }

void LightsFixture::start(const std::string& buildJson, const std::string& scenePath) {
    stop();
    if (!buildJson.empty()) std::ofstream(dataDir / "build.json") << buildJson;
    GameWorldOptions o;
    o.dataDir = dataDir.string();
    o.saveDir = saveDir.string();
    // A fixed seed gives each boot the same starting point for random choices.
    o.seed = 5;
    o.physics2d = o.navigation = o.render = false;
    world = std::make_unique<GameWorld>(o);
    engine = &world->engine();
    // Written before startScene(), so the values are already there when the level starts.
    if (savedProgress >= 0) {
        engine->prefs().setInt("currentLevel", savedProgress);
        engine->prefs().setInt("progressedLevels", savedProgress);
        engine->prefs().setInt("currentMoney", 0);
    }
    require(engine->loadBuildList(), "the build list cannot be read");
    int index = world->sceneIndex(fs::path(scenePath).stem().string());
    // The lookup uses the bare file name, so "scenes/Board.json" is sought as "Board". Index 0 is
    // refused as well, being the loader's place in bootBoard()'s list.
    require(index >= 1, scenePath + " is not a level of the build list");
    require(engine->startScene(index), engine->lastLoadError());
    Scene& s = *engine->activeScene();
    controller = s.findObjectOfType<Kexo_LevelController>();
    ui = s.findObjectOfType<UIController>();
    gc = s.findObjectOfType<GameController>();
    // The controller is not required here, so it stays null when the scene has none; only the
    // interface and the game controller are guaranteed.
    require(ui && gc, "the level has no game root");
    // One frame runs before the test gets control, so it sees the level after its first update.
    frames(1);
}

void LightsFixture::frames(int n) { world->frames(n); }

void LightsFixture::tap(SceneObject& object) { tap(object.path()); }

void LightsFixture::tap(const std::string& path) {
    // Checking the path first separates a misspelt name from an object that cannot be pressed.
    // ASSERT returns from this method only, so the test body goes on after a failed tap.
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(world->tap(path)) << path << " has no collider in front of the main camera";
}

void LightsFixture::click(const std::string& path) {
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(world->click(path)) << path << " is not shown";
}

// Needs a running level, as the engine pointer is null before a boot.
SceneObject* LightsFixture::find(const std::string& path) const { return engine->activeScene()->find(path); }

// A missing object also counts as not visible, so false alone does not show that the path exists.
bool LightsFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->isVisible();
}

Kexo_Switch* LightsFixture::switchNamed(const std::string& name) const {
    for (Kexo_Switch* s : engine->activeScene()->findObjectsOfType<Kexo_Switch>(true))
        if (s->object().name == name) return s;
    // This failure is not fatal: the test continues with a null pointer. When names repeat, the
    // first match is returned.
    ADD_FAILURE() << "no switch " << name;
    return nullptr;
}

Kexo_Light* LightsFixture::bulbNamed(const std::string& name) const {
    for (Kexo_Light* l : engine->activeScene()->findObjectsOfType<Kexo_Light>(true))
        if (l->object().name == name) return l;
    ADD_FAILURE() << "no bulb " << name;
    return nullptr;
}

float LightsFixture::cableStrength(const Kexo_Switch& s) const {
    MaterialRef* m = s.cableMat.get();
    EXPECT_TRUE(m) << s.object().path();
    // A missing material gives -1, which cannot be mistaken for the 0 of an unlit cable.
    return m ? m->getFloat("_EmissionStrength") : -1;
}

int LightsFixture::presets(HapticPreset p) const {
    int n = 0;
    // Each comparison adds 1 or 0. The whole record is read each time, so to judge one action a
    // test compares the count before and after it.
    for (const HapticCall& c : world->haptics().calls()) n += c.kind == HapticCallKind::Preset && c.preset == p;
    return n;
}

int LightsFixture::presetsTotal() const {
    int n = 0;
    for (const HapticCall& c : world->haptics().calls()) n += c.kind == HapticCallKind::Preset;
    return n;
}

// A slot counts as filled when its second child is visible; slots with fewer than two children are
// passed over. Three slots with that child shown in two give 2. A missing holder gives -1, which
// keeps it apart from no stars.
int LightsFixture::filledStars() const {
    int n = 0;
    SceneTransform* holder = ui->endStarsHolder.get();
    if (!holder) return -1;
    for (SceneTransform* slot : holder->children())
        if (slot->childCount() > 1 && slot->child(1)->object().isVisible()) ++n;
    return n;
}

} // namespace sbtest
