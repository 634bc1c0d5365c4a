// Every level of the shipped build list starts, shows its start screen, takes the
// first tap and plays a few seconds without one warning or error line.
#include "tests/support/LevelFixture.h"

#include "engine/core/Log.h"

using namespace sb;

namespace {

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

INSTANTIATE_TEST_SUITE_P(BuildList, ShippedLevel, ::testing::ValuesIn(sbtest::shippedLevelNames()),
                         [](const auto& info) { return info.param; });

TEST(ShippedLevels, TheBuildListHasLevels) { EXPECT_GE(sbtest::shippedLevelNames().size(), 4u); }

} // namespace
