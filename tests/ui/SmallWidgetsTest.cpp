// The small interface widgets: the frame-time readout as the interface draws it,
// and the unlock button's one field as a level file sets it.
#include "ui/ShowFPS.h"
#include "ui/UnlockableButton.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

using namespace sb;

namespace {

GameWorldOptions interfaceOnly(int screenHeight) {
    GameWorldOptions o = GameWorldOptions::bare();
    o.ui = true;
    o.fillWithoutDrawing = true; // keep the draw list, labels and all, with nothing drawing it
    o.screenHeight = screenHeight;
    return o;
}

// The one label of the latest draw.
const GuiLabel& onlyLabel(const UiDrawList& list) {
    EXPECT_EQ(list.labels.size(), 1u);
    return list.labels.at(0);
}

} // namespace

TEST(ShowFPS, SettlesOnTheRealFrameTimeFromATenthOfItOnTheFirstFrame) {
    Log::setEcho(false);
    GameWorld world(interfaceOnly(1920));
    world.engine().startEmptyScene("Widgets");
    auto* fps = world.scene()->createObject("FPS")->addComponent<ShowFPS>();
    // Game time runs at half speed: the readout is of the real frame time all the same.
    world.engine().time().timeScale = 0.5f;
    const UiDrawList& list = world.engine().system<UiSystem>()->drawList();

    world.frame(1.0 / 60);
    EXPECT_NEAR(fps->deltaTime, 0.1f / 60, 1e-7f) << "the average starts at a tenth of the frame";
    EXPECT_EQ(list.text(onlyLabel(list).text), "1.7 ms (600 fps)");
    world.frames(29);
    EXPECT_LT(fps->deltaTime, 1.0f / 60);
    EXPECT_GT(fps->deltaTime, 0.95f / 60) << "within a few dozen frames";
    world.frames(90);
    EXPECT_EQ(list.text(onlyLabel(list).text), "16.7 ms (60 fps)");
    EXPECT_EQ(onlyLabel(list).color, (ColorRgba{0, 0, 0.5f, 1})) << "dark blue";

    // Slower frames pull the average up by a tenth of the difference each.
    const float before = fps->deltaTime;
    world.frame(1.0 / 30);
    EXPECT_NEAR(fps->deltaTime, before + (1.0f / 30 - before) * 0.1f, 1e-6f);
}

TEST(ShowFPS, TheLabelIsATenthOfTheHeightDownInAFontOfTwoHundredthsOfIt) {
    Log::setEcho(false);
    const struct {
        int height;
        float fontSize; // height x 2 / 100, cut to a whole number
        float top;      // of the first line, from the bottom edge
    } cases[] = {{1920, 38, 1728}, {1334, 26, 1200.6f}, {2400, 48, 2160}};
    for (const auto& c : cases) {
        GameWorld world(interfaceOnly(c.height));
        world.engine().startEmptyScene("Widgets");
        world.scene()->createObject("FPS")->addComponent<ShowFPS>();
        world.frame();
        const UiDrawList& list = world.engine().system<UiSystem>()->drawList();
        EXPECT_FLOAT_EQ(onlyLabel(list).fontSize, c.fontSize) << c.height;
        EXPECT_NEAR(onlyLabel(list).point.x, 0, 1e-4f) << c.height;
        EXPECT_NEAR(onlyLabel(list).point.y, c.top, 0.01f) << c.height;
    }
}

TEST(UnlockableButton, CarriesItsTypeFromTheLevelFileAndRefusesAnUnknownOne) {
    Log::setEcho(false);
    const std::string data = std::string(SB_SOURCE_DIR) + "/data";
    const auto scene = [](const std::string& fields) {
        return R"({"name": "Shop", "objects": [{"id": 1, "name": "Button", "components": [)"
               R"({"type": "UnlockableButton")" +
               fields + "}]}]}";
    };
    const struct {
        std::string fields;
        UnlockableButton::UnlockableType type;
    } cases[] = {
        {"", UnlockableButton::UnlockableType::SprayColor},
        {R"(, "fields": {"type": "Sticker"})", UnlockableButton::UnlockableType::Sticker},
        {R"(, "fields": {"type": "SprayColor"})", UnlockableButton::UnlockableType::SprayColor},
    };
    for (const auto& c : cases) {
        SceneFileResult r = readSceneText(nullptr, data, "scenes/Shop.json", scene(c.fields), 1);
        ASSERT_TRUE(r.scene) << c.fields;
        EXPECT_TRUE(r.problems.empty()) << c.fields;
        auto* b = r.scene->find("Button")->getComponent<UnlockableButton>();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->type, c.type) << c.fields;
    }
    SceneFileResult bad = readSceneText(nullptr, data, "scenes/Shop.json", scene(R"(, "fields": {"type": "Hat"})"), 1);
    EXPECT_FALSE(bad.scene) << "refused whole";
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].path.find("/fields/type"), std::string::npos) << bad.problems[0].path;
}
