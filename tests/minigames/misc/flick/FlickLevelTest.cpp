// Flick: played from the start screen through the interface and the finger.
#include "tests/support/LevelFixture.h"

namespace {

struct FlickLevel : sbtest::LevelFixture {};

TEST_F(FlickLevel, StartsOnItsStartScreenAndPlays) {
    boot("Flick");
    EXPECT_TRUE(visible("GameRoot/UI/Canvas/StartPanel"));
    startLevel();
    seconds(2);
    EXPECT_FALSE(levelCompleteShown());
}

} // namespace
