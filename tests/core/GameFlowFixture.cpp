/*
 * Gives each test its own data and save folders under the system's temporary directory, fills them
 * with JSON scenes and boots a game world on them. Setup fixes the paths and starts collecting
 * trace lines; a test then writes its data and any save, boots, and runs frames. The data must be
 * written before booting, because booting loads the build list and starts a scene. Booting again
 * replaces the world but keeps the folders and the collected trace, which is how a test can play a
 * second run on the same save.
 */
#include "GameFlowFixture.h"

#include "engine/core/Preferences.h"

#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace sbtest {

void GameFlowFixture::SetUp() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised tests have a slash in their names, which would turn into a nested folder, so
    // "Case/2" becomes "Case_2".
    for (char& c : name)
        if (c == '/') c = '_';
    fs::path root = fs::temp_directory_path() / ("sb-flow-" + name);
    // Anything left by an interrupted run is cleared first. The save folder is only named here,
    // not created, so a test starts with no save unless it seeds one.
    fs::remove_all(root);
    dataDir = root / "data";
    saveDir = root / "save";
    fs::create_directories(dataDir);
    sb::Log::setEcho(false);
    // The observer is a plain function with a pointer to this fixture, so it has to be taken off
    // before the fixture is destroyed.
    sb::Trace::setObserver(
        [](void* self, const nlohmann::json& line) { static_cast<GameFlowFixture*>(self)->trace.push_back(line); },
        this);
}

// The world goes first, while the observer and the folders still exist for whatever its shutdown
// uses. The parent of the data folder is the test's root, so removing it takes the save folder
// too.
void GameFlowFixture::TearDown() {
    world.reset();
    sb::Trace::setObserver(nullptr, nullptr);
    fs::remove_all(dataDir.parent_path());
}

void GameFlowFixture::writeFile(const std::string& rel, const std::string& text) {
    fs::create_directories((dataDir / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk when the
    // method returns.
    std::ofstream(dataDir / rel) << text;
}

// The extra fields are raw JSON members without outer braces, since they are joined to the list
// after a comma. They go into the shared prefab and so reach the loader as well as each level.
// With a count of 3 the build list is Loader, Level1, Level2 at indices 0 to 2; a count of 1 or
// less still writes the loader.
void GameFlowFixture::writeData(int sceneCount, const std::string& gameControllerFields) {
    writeFile("assets/TimeElapsed.json", R"({"type": "FloatVariable", "fields": {"Value": 0}})");
    std::string gcFields = R"("timeElapsed": {"asset": "assets/TimeElapsed.json"})";
    if (!gameControllerFields.empty()) gcFields += ", " + gameControllerFields;
    writeFile("prefabs/GameRoot.json", R"({"objects": [{"id": 1, "name": "GameRoot",
        "components": [{"type": "GameManager"}],
        "children": [{"id": 2, "name": "GameController",
            "components": [{"type": "GameController", "fields": {)" +
                                           gcFields + R"(}}, {"type": "TimeManagerScript"}]}]}]})");
    writeFile("scenes/Loader.json", R"({"name": "Loader", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json",
        "overrides": [{"path": "GameController", "components": [{"type": "LevelLoader"}]}]}]})");
    std::string build = R"({"scenes": ["scenes/Loader.json")";
    for (int i = 1; i < sceneCount; ++i) {
        std::string file = "scenes/Level" + std::to_string(i) + ".json";
        writeFile(file, R"({"name": "Level)" + std::to_string(i) +
                            R"(", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json"}]})");
        build += ", \"" + file + "\"";
    }
    writeFile("build.json", build + "]}");
}

void GameFlowFixture::seedSave(const nlohmann::json& values) {
    fs::create_directories(saveDir);
    std::map<std::string, int> v;
    // Values must be numbers, as the conversion to int throws on other types such as strings.
    for (auto it = values.begin(); it != values.end(); ++it) v[it.key()] = it.value().get<int>();
    std::ofstream(saveDir / "prefs.json") << sb::PreferencesStore::encode(v);
}

sb::Engine& GameFlowFixture::boot(int startScene, uint64_t seed) {
    // The old world is destroyed before the new one is made, because assigning over it would leave
    // both alive on the same save folder for a moment. References from an earlier boot are dead
    // after this.
    world.reset();
    sb::GameWorldOptions o;
    o.dataDir = dataDir.string();
    o.saveDir = saveDir.string();
    o.seed = seed;
    // The game flow alone: no interface, physics, navigation or drawing.
    o.ui = o.physics = o.physics2d = o.navigation = o.render = false;
    world = std::make_unique<sb::GameWorld>(o);
    engine = &world->engine();
    // These are expectations because the fatal kind cannot be used in a function that returns a
    // value. A failure is recorded and the engine is returned all the same.
    EXPECT_TRUE(engine->loadBuildList());
    EXPECT_TRUE(engine->startScene(startScene));
    return *engine;
}

void GameFlowFixture::frames(int n) { world->frames(n); }

std::vector<std::string> GameFlowFixture::analytics() const {
    std::vector<std::string> out;
    // A field the call does not have becomes an empty part, so an entry with only a call named "x"
    // reads "x:::".
    for (auto& e : world->analytics().sent())
        out.push_back(e.value("call", "") + ":" + e.value("status", "") + ":" + e.value("name", "") + ":" +
                      e.value("value", ""));
    return out;
}

std::vector<nlohmann::json> GameFlowFixture::traceOf(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (auto& l : trace)
        if (l["event"] == event) out.push_back(l);
    return out;
}

// Gives -1 when no scene is active. It needs an earlier boot, since the engine pointer is null
// until then.
int GameFlowFixture::activeIndex() const { return engine->activeScene() ? engine->activeScene()->buildIndex() : -1; }

} // namespace sbtest
