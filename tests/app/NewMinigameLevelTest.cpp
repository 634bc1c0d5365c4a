// The level tools/new_minigame.py writes for a new mini-game, played as the
// player meets it: its timer shows in the HUD's counter place, fits its box and
// the screen, below the level badge, rather than clipped in the race's position
// box or in mid-screen.
#include "tests/support/LevelFixture.h"

#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace sb;

namespace {

struct NewMinigameLevel : sbtest::LevelFixture {};

// A rect's screen box: lower-left and upper-right corners, in pixels.
struct Box {
    Vec2 lo, hi;
};
Box boxOf(const UiRect& r) {
    UiPlacement p;
    EXPECT_TRUE(r.placement(p));
    Vec2 a = p.toScreen(p.rectMin), b = p.toScreen(p.rectMax);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

TEST_F(NewMinigameLevel, ItsTimerLabelFitsBelowTheLevelBadge) {
    const fs::path tree = root / "tree";
    fs::create_directories(tree / "minigames/misc");
    fs::create_directories(tree / "tests/minigames/misc");
    fs::copy(std::string(SB_SOURCE_DIR) + "/data", tree / "data", fs::copy_options::recursive);
    const std::string cmd = "python3 " + std::string(SB_SOURCE_DIR) + "/tools/new_minigame.py --root " + tree.string() +
                            " --folder taps --scene Taps --prefix Zibu --after Race > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    dataDir = tree / "data";
    boot("Taps");
    startLevel();
    seconds(1.5);
    const std::string labelPath = "GameRoot/UI/Canvas/HUD/Counter";
    ASSERT_TRUE(visible(labelPath));
    auto* text = find(labelPath)->getComponent<UiText>();
    auto* rect = find(labelPath)->getComponent<UiRect>();
    ASSERT_TRUE(text && rect);
    EXPECT_EQ(text->text.rfind("TIME ", 0), 0u) << text->text;
    // The longest text it shows: the timer's full length.
    const Vec2 needed = world->ui()->measureText("TIME 45", text->fontSize, text->bold);
    const Box box = boxOf(*rect);
    EXPECT_LE(needed.x, box.hi.x - box.lo.x);
    EXPECT_LE(needed.y, box.hi.y - box.lo.y);
    const Vec2 screen = engine->screenSize();
    EXPECT_GE(box.lo.x, 0);
    EXPECT_LE(box.hi.x, screen.x);
    // In the top part of the screen, under the badge that shows the level number.
    const Box badge = boxOf(*find("GameRoot/UI/Canvas/HUD/LevelBadge")->getComponent<UiRect>());
    EXPECT_LE(box.hi.y, badge.lo.y);
    EXPECT_GT(box.lo.y, screen.y * 0.75f);
}

} // namespace
