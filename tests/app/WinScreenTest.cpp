// A shipped puzzle won as a player wins it, drawn off-screen: the game root's
// confetti flies over the level-complete panel without its dimming, and the
// money counter stands over the panel, counting the award up to the new balance
// while the cash flies to it.
// SB_KEEP_SHOTS=DIR keeps the picture (docs/screens/lights_win.png comes from there).
#include "app/GameWorld.h"
#include "core/GameController.h"
#include "engine/core/Engine.h"
#include "engine/draw/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "minigames/lights/LightsBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace sb;

namespace {

const std::string kCanvas = "GameRoot/UI/Canvas/";
constexpr int kWidth = 540, kHeight = 960;

class WinScreen : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               (std::string("sb-win-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "save");
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(root);
    }

    // Lights1 from its start screen to the last switch tapped of its fewest-taps solution.
    void playToTheWin() {
        const std::string data = std::string(SB_SOURCE_DIR) + "/data";
        std::vector<std::string> errors;
        const LightsLevelCheck* level = nullptr;
        const std::vector<LightsLevelCheck> levels = checkLightsLevels(data, errors);
        for (const LightsLevelCheck& c : levels)
            if (c.scenePath.ends_with("/Lights1.json")) level = &c;
        ASSERT_TRUE(level && level->ok());
        GameWorldOptions o;
        o.dataDir = data;
        o.saveDir = (root / "save").string();
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        o.drawing = Drawing::Offscreen;
        o.offscreenWithoutWindow = true;
        world = std::make_unique<GameWorld>(o);
        ASSERT_TRUE(world->drawingReady());
        ASSERT_TRUE(world->engine().loadBuildList());
        ASSERT_TRUE(world->start(world->sceneIndex("Lights1")));
        world->frames(2);
        ASSERT_TRUE(world->click(kCanvas + "StartPanel"));
        ASSERT_TRUE(shown("TotalMoneyPanel/MoneyText")) << "the counter comes up with the HUD";
        balance = world->scene()->findObjectOfType<GameController>()->currentMoney;
        for (int t : level->solution.taps) {
            ASSERT_TRUE(world->tap(level->board.switchPaths[size_t(t)]));
            world->seconds(0.3);
        }
    }
    SceneObject* find(const std::string& underCanvas) const { return world->scene()->find(kCanvas + underCanvas); }
    bool shown(const std::string& underCanvas) const {
        SceneObject* o = find(underCanvas);
        return o && o->isVisible();
    }
    // Where an element's item of `kind` lies in this frame's interface list (-1: not drawn).
    int drawOrder(const std::string& underCanvas, UiKind kind) const {
        const UiDrawList& list = world->ui()->drawList();
        const UiDraw* item = find(underCanvas) ? list.find(*find(underCanvas), kind) : nullptr;
        return item ? int(item - list.items.data()) : -1;
    }

    fs::path root;
    std::unique_ptr<GameWorld> world;
    int balance = 0;
};

TEST_F(WinScreen, TheConfettiFliesOverThePanelsDimmingUndimmed) {
    playToTheWin();
    for (int f = 0; f < 60 && !shown("LevelCompleteStarsPanel"); ++f) world->frames(1);
    ASSERT_TRUE(shown("LevelCompleteStarsPanel"));
    world->seconds(0.8); // the stars are out, the confetti high
    const fs::path file = root / "lights_win.png";
    ASSERT_TRUE(world->screenshot(file.string()));
    if (const char* keep = std::getenv("SB_KEEP_SHOTS"))
        fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
    const std::optional<Image> img = Image::readFile(file.string());
    ASSERT_TRUE(img);

    // The panel's dimming covers the whole screen; the confetti is drawn after it,
    // so the nearest piece (drawn last) shows its own colour, not a dimmed one.
    const RenderFrame& frame = world->render()->frame();
    ASSERT_GE(frame.overlayParticles.size(), 50u) << "the game root's confetti is drawn over the interface";
    const ParticleQuad* nearest = nullptr;
    Vec3 at;
    for (const ParticleQuad& q : frame.overlayParticles) {
        const Vec3 p = frame.camera.worldToScreen(q.position, kWidth, kHeight);
        if (p.x < 10 || p.y < 10 || p.x > kWidth - 10 || p.y > kHeight - 10 || p.z <= 0) continue;
        if (!nearest || p.z < at.z) nearest = &q, at = p;
    }
    ASSERT_TRUE(nearest) << "a piece of confetti is on the screen";
    const Rgba8 px = img->pixel(int(at.x), int(at.y));
    const ColorRgba& c = nearest->color;
    EXPECT_NEAR(px.r, c.r * 255, 6) << "at " << at.x << ", " << at.y;
    EXPECT_NEAR(px.g, c.g * 255, 6);
    EXPECT_NEAR(px.b, c.b * 255, 6);
}

TEST_F(WinScreen, TheCounterStandsOverThePanelAndCountsUpToTheNewBalanceAsTheCashFliesToIt) {
    playToTheWin();
    SceneObject* counter = find("TotalMoneyPanel/MoneyText");
    ASSERT_TRUE(counter);
    const Vec3 counterAt = counter->getComponent<UiRect>()->position();
    SceneTransform& holder = find("ExpressionHolder")->transform();
    std::set<int> values;
    int last = balance, icons = 0, landed = 0;
    for (int f = 0; f < 150; ++f) {
        // Each icon's place in the frame before it goes.
        std::vector<Vec3> flying;
        for (int i = 0; i < holder.childCount(); ++i)
            if (auto* r = holder.child(i)->object().getComponent<UiRect>()) flying.push_back(r->position());
        world->frames(1);
        icons = std::max(icons, int(flying.size()));
        if (holder.childCount() < int(flying.size()))
            for (const Vec3& p : flying) landed += (p - counterAt).length() < 2;
        if (!shown("LevelCompleteStarsPanel")) continue;
        ASSERT_TRUE(shown("TotalMoneyPanel/MoneyText")) << "frame " << f;
        const int panelOrder = drawOrder("LevelCompleteStarsPanel", UiKind::Image);
        ASSERT_GE(panelOrder, 0) << "the panel's dimming is drawn";
        ASSERT_GT(drawOrder("TotalMoneyPanel/MoneyText", UiKind::Text), panelOrder)
            << "the counter is drawn over the panel";
        const int shownValue = std::stoi(counter->getComponent<UiText>()->text);
        EXPECT_GE(shownValue, last) << "frame " << f;
        last = shownValue;
        values.insert(shownValue);
    }
    EXPECT_EQ(last, balance + 100) << "the new balance";
    EXPECT_GE(values.size(), 10u) << "counted up, not jumped";
    EXPECT_GE(icons, 3);
    EXPECT_GE(landed, 1) << "the cash reaches the counter";
}

} // namespace
