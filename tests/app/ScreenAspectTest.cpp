// The shipped race and a puzzle drawn at the phone shapes players have (9:16,
// 9:19.5, 9:20) and a tablet's 3:4: every text of the start screen and the HUD
// is read back from the picture, must sit inside the screen's safe margins and
// stand out at least 3:1 from what is drawn right around it.
// SB_KEEP_SHOTS=DIR keeps the pictures (docs/screens comes from there).
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/draw/Image.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "minigames/race/RaceAutopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sb;

namespace {

struct Aspect {
    const char* name;
    int width, height;
};
// Small pictures: the layout scales with the screen, so these show what a phone shows.
const Aspect kAspects[] = {{"9x16", 540, 960}, {"9x19.5", 540, 1170}, {"9x20", 540, 1200}, {"3x4", 768, 1024}};

// Relative luminance of an sRGB colour, as contrast ratios are defined on.
double luminance(double r, double g, double b) {
    auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Measured {
    double ratio = 0; // text colour against the median of what surrounds its glyphs
    int glyphPixels = 0;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1; // bounds of the glyphs
};

bool near(Rgba8 c, const ColorRgba& t) {
    return std::abs(c.r / 255.0 - t.r) < 0.1 && std::abs(c.g / 255.0 - t.g) < 0.1 && std::abs(c.b / 255.0 - t.b) < 0.1;
}

// `with` shows the text, `without` the same frame without it: the pixels that
// changed and show the text's colour are its glyphs (other texts of that colour
// nearby do not count); the pixels a few steps away from a glyph that do not
// show it are what the eye reads it against: its outline, or the picture.
Measured measure(const Image& with, const Image& without, const UiText& t, int step) {
    Measured m;
    auto isGlyph = [&](int x, int y) {
        const Rgba8 c = with.pixel(x, y);
        return near(c, t.color) && !(c == without.pixel(x, y));
    };
    std::vector<double> around;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x) {
            if (!isGlyph(x, y)) continue;
            ++m.glyphPixels;
            m.x0 = std::min(m.x0, x), m.x1 = std::max(m.x1, x), m.y0 = std::min(m.y0, y), m.y1 = std::max(m.y1, y);
            const int nx[4] = {x - step, x + step, x, x}, ny[4] = {y, y, y - step, y + step};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= with.width || ny[k] >= with.height) continue;
                const Rgba8 c = with.pixel(nx[k], ny[k]);
                if (near(c, t.color)) continue;
                around.push_back(luminance(c.r / 255.0, c.g / 255.0, c.b / 255.0));
            }
        }
    if (around.empty()) return m;
    std::nth_element(around.begin(), around.begin() + long(around.size() / 2), around.end());
    m.ratio = contrast(luminance(t.color.r, t.color.g, t.color.b), around[around.size() / 2]);
    return m;
}

std::string pathOf(const SceneObject& o) {
    std::string p = o.name;
    for (const SceneTransform* t = o.transform().parent(); t; t = t->parent()) p = t->object().name + "/" + p;
    return p;
}

// The pictures below are taken into a folder named after the test, under the
// temporary folder: each build tree must have its own, or two checkouts running
// their suites at once delete each other's pictures. CTest hands every test
// SB_SOURCE_DIR and the build tree's folder; run by hand, TMPDIR is the caller's.
TEST(ScratchFolder, UnderCTestItIsTheBuildTreesOwn) {
    if (!std::getenv("SB_SOURCE_DIR")) GTEST_SKIP() << "not run by CTest";
    EXPECT_EQ(fs::temp_directory_path().filename(), "test-tmp");
}

class ScreenAspects : public ::testing::TestWithParam<Aspect> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: two runs of this program by hand share one temporary folder.
        std::string name = "sb-aspect-" + std::to_string(::getpid()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root = fs::temp_directory_path() / name;
        fs::remove_all(root);
        fs::create_directories(root / "save");
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(root);
    }

    void boot(const std::string& level) {
        world.reset();
        GameWorldOptions o;
        o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
        o.saveDir = (root / "save").string();
        o.screenWidth = GetParam().width;
        o.screenHeight = GetParam().height;
        o.drawing = Drawing::Offscreen;
        o.offscreenWithoutWindow = true;
        world = std::make_unique<GameWorld>(o);
        ASSERT_TRUE(world->drawingReady());
        ASSERT_TRUE(world->engine().loadBuildList());
        ASSERT_TRUE(world->start(world->sceneIndex(level)));
        world->frames(2);
    }

    // Takes the picture and checks every shown text below `under` (a path under the canvas).
    std::optional<Image> picture(const fs::path& file) {
        if (!world->screenshot(file.string())) return std::nullopt;
        return Image::readFile(file.string());
    }

    // Takes the picture and checks every shown text below the `under` paths (under the canvas).
    void checkTexts(const std::string& shot, const std::vector<std::string>& under) {
        const fs::path file = root / (shot + "_" + GetParam().name + ".png");
        std::optional<Image> img = picture(file);
        ASSERT_TRUE(img);
        if (const char* keep = std::getenv("SB_KEEP_SHOTS"))
            fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing);
        std::vector<SceneObject*> texts;
        std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
            if (!o.isVisible()) return;
            if (auto* t = o.getComponent<UiText>(); t && !t->text.empty()) texts.push_back(&o);
            for (int i = 0; i < o.transform().childCount(); ++i) collect(o.transform().child(i)->object());
        };
        for (const std::string& u : under) {
            SceneObject* top = world->scene()->find("GameRoot/UI/Canvas/" + u);
            ASSERT_TRUE(top) << u;
            EXPECT_TRUE(top->isVisible()) << u << " at " << GetParam().name;
            collect(*top);
        }
        EXPECT_GE(texts.size(), 2u) << under.front() << " at " << GetParam().name;
        const float w = float(GetParam().width), h = float(GetParam().height);
        // Clear of the rounded corners and the notch or camera hole of a tall phone.
        const float side = 0.02f * w, topMargin = 0.035f * h, bottomMargin = 0.02f * h;
        // Held still, the same frame is drawn again without each text in turn.
        world->engine().setGamePaused(true);
        for (SceneObject* o : texts) {
            const UiText& t = *o->getComponent<UiText>();
            UiPlacement p;
            ASSERT_TRUE(o->getComponent<UiRect>()->placement(p));
            const int step = std::clamp(int(std::lround(t.fontSize * std::fabs(p.scale.y) / 30)), 2, 6);
            o->setActive(false);
            world->frames(1);
            std::optional<Image> without = picture(root / "without.png");
            o->setActive(true);
            ASSERT_TRUE(without);
            const Measured m = measure(*img, *without, t, step);
            const std::string where = pathOf(*o) + " \"" + t.text + "\" at " + GetParam().name;
            ASSERT_GT(m.glyphPixels, 20) << where << ": not drawn";
            EXPECT_GE(m.ratio, 3.0) << where;
            RecordProperty(where, std::to_string(m.ratio));
            EXPECT_GE(float(m.x0), side) << where;
            EXPECT_LE(float(m.x1), w - side) << where;
            EXPECT_GE(float(m.y0), bottomMargin) << where;
            EXPECT_LE(float(m.y1), h - topMargin) << where;
        }
        world->engine().setGamePaused(false);
        world->frames(1);
    }

    fs::path root;
    std::unique_ptr<GameWorld> world;
};

TEST_P(ScreenAspects, TheRaceReadsWellFromStartToResult) {
    boot("Race");
    checkTexts("race_start", {"StartPanel"});
    ASSERT_TRUE(world->click("GameRoot/UI/Canvas/StartPanel"));
    world->frames(20);
    checkTexts("race_countdown", {"HUD", "TotalMoneyPanel"});
    world->seconds(2.5);
    checkTexts("race_hud", {"HUD", "TotalMoneyPanel"});
    // A skilled player's finger to the result.
    RaceAutopilot pilot(world->engine());
    pilot.fingerDown(float(GetParam().width) / 2);
    world->frames(1);
    for (int f = 0; f < 60 * 60 && !world->scene()->find("GameRoot/UI/Canvas/LevelCompleteScorePanel")->isVisible();
         ++f) {
        pilot.drive();
        world->frames(1);
    }
    pilot.fingerUp();
    world->seconds(2); // the counter and the cash are done
    checkTexts("race_result", {"LevelCompleteScorePanel", "TotalMoneyPanel"});
}

TEST_P(ScreenAspects, APuzzleReadsWellFromTheStart) {
    boot("Lights1");
    checkTexts("lights_start", {"StartPanel"});
    ASSERT_TRUE(world->click("GameRoot/UI/Canvas/StartPanel"));
    world->frames(20);
    checkTexts("lights_hud", {"HUD", "TotalMoneyPanel"});
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenAspects, ::testing::ValuesIn(kAspects), [](const auto& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '.', '_');
    return "A" + n;
});

} // namespace
