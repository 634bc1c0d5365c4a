/*
 * Gives a test its own temporary folder with a copy of the shipped data, and a world that runs
 * from it. SetUp prepares the folders, the options and the trace hook but starts nothing, so a
 * test can still change the options. boot then writes the scene files, builds the world and fills
 * in the pointers that find, visible and click depend on.
 */
#include "GameRootFixture.h"

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace sb;

namespace sbtest {

void GameRootFixture::SetUp() {
    Log::setEcho(std::getenv("SB_TEST_ECHO") != nullptr);
    root = fs::temp_directory_path() /
           ("sb-ui-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that died before TearDown may have left this folder behind, and copying onto files
    // that already exist would fail.
    fs::remove_all(root);
    dataDir = root / "data";
    saveDir = root / "save";
    options = GameWorldOptions::bare();
    options.ui = true;
    fs::path shipped = fs::path(SB_SOURCE_DIR) / "data";
    fs::create_directories(dataDir);
    for (const char* dir : {"prefabs", "audio", "haptics", "assets"})
        fs::copy(shipped / dir, dataDir / dir, fs::copy_options::recursive);
    Trace::setObserver(
        [](void* self, const nlohmann::json& l) { static_cast<GameRootFixture*>(self)->trace.push_back(l); }, this);
}

void GameRootFixture::TearDown() {
    // The world goes first, while the trace hook and its files are still there.
    world.reset();
    Trace::setObserver(nullptr, nullptr);
    fs::remove_all(root);
}

void GameRootFixture::boot(const std::string& sceneExtra) {
    fs::create_directories(dataDir / "scenes");
    std::ofstream(dataDir / "scenes/Loader.json") << R"({"objects": []})";
    // Extra objects go in after a comma, which is left out when there are none, so the list stays
    // valid JSON.
    std::ofstream(dataDir / "scenes/Level.json")
        << R"({"name": "Level", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json"})" +
               (sceneExtra.empty() ? std::string() : ", " + sceneExtra) + "]}";
    // The level stands twice, so index 1 has a scene after it.
    std::ofstream(dataDir / "build.json")
        << R"({"scenes": ["scenes/Loader.json", "scenes/Level.json", "scenes/Level.json"]})";
    options.dataDir = dataDir.string();
    options.saveDir = saveDir.string();
    world = std::make_unique<GameWorld>(options);
    engine = &world->engine();
    haptics = &world->haptics();
    ASSERT_TRUE(engine->loadBuildList());
    ASSERT_TRUE(engine->startScene(1));
    ui = engine->activeScene()->findObjectOfType<UIController>();
    gm = engine->activeScene()->findObjectOfType<GameManager>();
    gc = engine->activeScene()->findObjectOfType<GameController>();
    ASSERT_TRUE(ui && gm && gc);
    frames(1);
}

void GameRootFixture::frames(int n) { world->frames(n); }

SceneObject* GameRootFixture::find(const std::string& path) const { return engine->activeScene()->find(path); }

bool GameRootFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->isVisible();
}

void GameRootFixture::click(const std::string& path) {
    ASSERT_TRUE(find(path)) << path;
    ASSERT_TRUE(world->click(path)) << path << " is not shown";
}

} // namespace sbtest
