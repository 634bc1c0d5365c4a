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
    fs::remove_all(root);
    dataDir = root / "data";
    saveDir = root / "save";
    fs::path shipped = fs::path(SB_SOURCE_DIR) / "data";
    fs::create_directories(dataDir);
    for (const char* dir : {"prefabs", "audio", "haptics", "assets"})
        fs::copy(shipped / dir, dataDir / dir, fs::copy_options::recursive);
    Trace::setObserver(
        [](void* self, const nlohmann::json& l) { static_cast<GameRootFixture*>(self)->trace.push_back(l); }, this);
}

void GameRootFixture::TearDown() {
    engine.reset();
    uiSystem.reset();
    audio.reset();
    Trace::setObserver(nullptr, nullptr);
    fs::remove_all(root);
}

void GameRootFixture::boot(const std::string& sceneExtra) {
    fs::create_directories(dataDir / "scenes");
    std::ofstream(dataDir / "scenes/Loader.json") << R"({"objects": []})";
    std::ofstream(dataDir / "scenes/Level.json")
        << R"({"name": "Level", "objects": [{"id": 1, "prefab": "prefabs/GameRoot.json"})" +
               (sceneExtra.empty() ? std::string() : ", " + sceneExtra) + "]}";
    std::ofstream(dataDir / "build.json")
        << R"({"scenes": ["scenes/Loader.json", "scenes/Level.json", "scenes/Level.json"]})";
    EngineConfig c;
    c.dataDir = dataDir.string();
    c.saveDir = saveDir.string();
    engine = std::make_unique<Engine>(c);
    uiSystem = std::make_unique<UiSystem>(*engine);
    audio = std::make_unique<AudioDevice>(AudioOutput::Silent);
    engine->addSystem(uiSystem.get());
    engine->setService<Haptics>(&haptics);
    engine->setService<AudioDevice>(audio.get());
    analytics.open("", "test");
    engine->setService<Analytics>(&analytics);
    ASSERT_TRUE(engine->loadBuildList());
    ASSERT_TRUE(engine->startScene(1));
    ui = engine->activeScene()->findObjectOfType<UIController>();
    gm = engine->activeScene()->findObjectOfType<GameManager>();
    gc = engine->activeScene()->findObjectOfType<GameController>();
    ASSERT_TRUE(ui && gm && gc);
    frames(1);
}

void GameRootFixture::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine->frame(1.0 / 60);
        audio->update(1.0 / 60);
        haptics.advance(1.0 / 60);
    }
}

SceneObject* GameRootFixture::find(const std::string& path) const { return engine->activeScene()->find(path); }

bool GameRootFixture::visible(const std::string& path) const {
    SceneObject* o = find(path);
    return o && o->activeInHierarchy();
}

void GameRootFixture::click(const std::string& path) {
    SceneObject* o = find(path);
    ASSERT_TRUE(o) << path;
    Vec2 c = uiSystem->elementCenter(*o);
    engine->input().queuePointer(true, c);
    frames(1);
    engine->input().queuePointer(false, c);
    frames(1);
}

} // namespace sbtest
