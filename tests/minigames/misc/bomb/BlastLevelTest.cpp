// Blast: played from the start screen through the interface and the finger.
#include "tests/support/LevelFixture.h"

namespace {

struct BlastLevel : sbtest::LevelFixture {};

TEST_F(BlastLevel, StartsOnItsStartScreenAndPlays) {
    boot("Blast");
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/HUD"));
    seconds(2);
    EXPECT_FALSE(levelCompleteShown());
}

} // namespace
