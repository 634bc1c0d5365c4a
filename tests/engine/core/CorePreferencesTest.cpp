#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sb;
namespace fs = std::filesystem;

namespace {
fs::path freshFolder() {
    fs::path p = fs::temp_directory_path() /
                 ("sb-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(p);
    return p;
}
} // namespace

TEST(Preferences, ChangesAreOnDiskAtTheEndOfTheFrame) {
    fs::path dir = freshFolder();
    {
        EngineConfig c;
        c.saveDir = dir.string();
        Engine e(c);
        e.startEmptyScene();
        e.prefs().setInt("currentLevel", 3);
        e.frame(1.0 / 60);
        // A second store reading the file sees the value without any shutdown.
        PreferencesStore other;
        other.open(dir.string());
        EXPECT_EQ(other.getInt("currentLevel"), 3);
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
    }
    fs::remove_all(dir);
}

TEST(Preferences, DamagedFilesAreSetAsideAndTheGameStartsFresh) {
    const char* damaged[] = {"{\"currentLevel\": 4, \"progre",
                             "not json at all",
                             "[1, 2, 3]",
                             "{\"currentLevel\": \"four\"}",
                             "{\"currentLevel\": 99999999999}",
                             ""};
    for (const char* text : damaged) {
        fs::path dir = freshFolder();
        fs::create_directories(dir);
        std::ofstream(dir / "prefs.json") << text;
        LogCapture log;
        Log::setEcho(false);
        PreferencesStore p;
        p.open(dir.string());
        EXPECT_FALSE(p.hasKey("currentLevel")) << text;
        EXPECT_EQ(log.lines().size(), 1u) << text;
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt")) << text;
        fs::remove_all(dir);
    }
}

TEST(Preferences, MissingKeysReadTheFallback) {
    PreferencesStore p;
    p.open("");
    EXPECT_EQ(p.getInt("LastScene"), 0);
    EXPECT_EQ(p.getInt("LastScene", 1), 1);
    p.setInt("LastScene", 7);
    EXPECT_TRUE(p.hasKey("LastScene"));
    EXPECT_EQ(p.getInt("LastScene", 1), 7);
}
