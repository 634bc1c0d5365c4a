// Every level of the shipped build list starts, shows its start screen, takes the
// first tap and plays a few seconds without one warning or error line.
#include "tests/support/LevelFixture.h"

#include "engine/core/Log.h"

#include <fstream>

using namespace sb;

namespace {

std::vector<std::string> shippedLevels() {
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/data/build.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (!j.is_object() || !j["scenes"].is_array()) return names;
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        std::string path = j["scenes"][i].get<std::string>();
        // Keeps what lies between the last slash and ".json": in "scenes/Lights1.json" the slash
        // is at 6 and the size is 19, so 19 - 6 - 6 = 7 characters from index 7 give "Lights1".
        names.push_back(path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 6));
    }
    return names;
}

struct ShippedLevel : sbtest::LevelFixture, ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedLevel, StartsAndPlaysWithACleanLog) {
    // Must exist before boot(), so that lines logged while the scene loads are checked too.
    LogCapture log;
    boot(GetParam());
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    EXPECT_FALSE(visible("GameRoot/UI/Canvas/StartPanel"));
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    seconds(3);
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << GetParam() << ": " << l.text;
    EXPECT_EQ(traceOf("analytics").empty(), false);
}

INSTANTIATE_TEST_SUITE_P(BuildList, ShippedLevel, ::testing::ValuesIn(shippedLevels()),
                         [](const auto& info) { return info.param; });

// An empty list would leave the suite above with nothing to run; this test fails instead.
TEST(ShippedLevels, TheBuildListHasLevels) { EXPECT_GE(shippedLevels().size(), 4u); }

} // namespace
