// Every level of the build list at the phone shapes players have (9:16,
// 9:19.5, 9:20) and a tablet's 3:4, on its start screen and a second into
// play: the interface as drawn (the --ui-dump file) must have no text over
// another text or over a badge or button not its own, no text under an
// element drawn after it, and every text inside the safe area. The world is not drawn: the dump comes from the
// interface's draw list and the font's own metrics, so the run stays cheap.
#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace sb;

namespace {

struct Shape {
    const char* name;
    int width, height;
};
// Small screens: the layout scales with the width, so these show what a phone shows.
const Shape kShapes[] = {{"9x16", 540, 960}, {"9x19_5", 540, 1170}, {"9x20", 540, 1200}, {"3x4", 768, 1024}};

// Two boxes share more than this many pixels each way before they count as touching:
// ink boxes of neighbouring glyph runs may meet at anti-aliased edges.
constexpr float kTouch = 1.0f;

bool overlap(const UiDumpElement& a, const UiDumpElement& b) {
    return std::min(a.upper.x, b.upper.x) - std::max(a.lower.x, b.lower.x) > kTouch &&
           std::min(a.upper.y, b.upper.y) - std::max(a.lower.y, b.lower.y) > kTouch;
}

std::string describe(const UiDumpElement& e) {
    std::string s = e.path;
    if (e.kind == "text") s += " \"" + e.text + "\"";
    char box[96];
    std::snprintf(box, sizeof box, " [%.0f %.0f %.0f %.0f]", e.lower.x, e.lower.y, e.upper.x, e.upper.y);
    return s + box;
}

bool inside(const UiDumpElement& inner, const UiDumpElement& outer) {
    return inner.lower.x >= outer.lower.x && inner.lower.y >= outer.lower.y && inner.upper.x <= outer.upper.x &&
           inner.upper.y <= outer.upper.y;
}

// `a` is `b` or one of its ancestors.
bool ancestorOrSelf(const std::string& a, const std::string& b) { return a == b || b.rfind(a + "/", 0) == 0; }

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Whether text `t`, drawn over image `e`, reads as meant there: `e` is its own
// backdrop (itself or an ancestor), or a part of the same element that holds
// the whole text (a label on its button's disc), or the text stands on a
// backdrop of its own drawn over `e` (a count badge on a button's edge).
bool readsAgainst(const UiDump& d, const UiDumpElement& t, const UiDumpElement& e) {
    if (ancestorOrSelf(e.path, t.path)) return true;
    if (inside(t, e) && ancestorOrSelf(parentOf(e.path), t.path)) return true;
    for (const UiDumpElement& b : d.elements)
        if (b.kind != "text" && b.layer > e.layer && b.layer < t.layer && ancestorOrSelf(b.path, t.path) &&
            inside(t, b))
            return true;
    return false;
}

// What the layout rules find wrong in a dump, one line each.
std::vector<std::string> layoutFaults(const UiDump& d) {
    std::vector<std::string> faults;
    for (const UiDumpElement& t : d.elements) {
        if (t.kind != "text") continue;
        if (t.lower.x < d.safeLower.x - 0.5f || t.lower.y < d.safeLower.y - 0.5f || t.upper.x > d.safeUpper.x + 0.5f ||
            t.upper.y > d.safeUpper.y + 0.5f)
            faults.push_back(describe(t) + " is outside the safe area");
        for (const UiDumpElement& e : d.elements) {
            if (&e == &t || !overlap(t, e)) continue;
            if (e.kind == "text") {
                if (e.layer > t.layer) faults.push_back(describe(e) + " is over " + describe(t));
            } else if (e.layer > t.layer) {
                faults.push_back(describe(t) + " is under " + describe(e));
            } else if (!readsAgainst(d, t, e)) {
                // Over a badge or a button that is not its own: it reads as part of that one.
                faults.push_back(describe(t) + " is over " + describe(e));
            }
        }
    }
    return faults;
}

std::vector<std::string> levelsOfBuildList() {
    std::ifstream in(std::string(SB_SOURCE_DIR) + "/data/build.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (!j.is_object() || !j["scenes"].is_array()) return names;
    for (size_t i = 1; i < j["scenes"].size(); ++i)
        names.push_back(fs::path(j["scenes"][i].get<std::string>()).stem().string());
    return names;
}

// The rules themselves, on hand-made dumps.
TEST(LayoutRules, FindTextOverTextTextUnderADrawnElementAndTextOutsideTheSafeArea) {
    auto text = [](const char* path, Vec2 lo, Vec2 hi, int layer) {
        return UiDumpElement{path, "text", lo, hi, path, layer};
    };
    UiDump d;
    d.screen = {100, 200};
    d.safeLower = {5, 10};
    d.safeUpper = {95, 190};
    struct Case {
        const char* what;
        std::vector<UiDumpElement> elements;
        size_t faults;
    };
    const Case cases[] = {
        {"apart", {text("A", {10, 20}, {40, 30}, 0), text("B", {10, 31}, {40, 40}, 1)}, 0},
        {"edges meeting", {text("A", {10, 20}, {40, 30}, 0), text("B", {10, 29.5f}, {40, 40}, 1)}, 0},
        {"text over text", {text("A", {10, 20}, {40, 30}, 0), text("B", {30, 25}, {60, 35}, 1)}, 1},
        {"on its own badge",
         {{"Badge", "image", {0, 0}, {100, 100}, "", 0}, text("Badge/A", {10, 20}, {40, 30}, 1)},
         0},
        {"on another's badge",
         {{"Badge", "image", {0, 0}, {100, 100}, "", 0}, text("BadgeA", {10, 20}, {40, 30}, 1)},
         1},
        {"a label on its button's disc",
         {{"Button/Disc", "image", {0, 0}, {100, 100}, "", 0}, text("Button/Label", {10, 20}, {40, 30}, 1)},
         0},
        {"half on a neighbour's badge",
         {{"Hud/Badge", "image", {0, 0}, {50, 25}, "", 0}, text("Hud/Count", {10, 20}, {40, 30}, 1)},
         1},
        {"a count on its own badge at a disc's edge",
         {{"Button/Disc", "image", {0, 20}, {80, 100}, "", 0},
          {"Button/Count", "image", {60, 60}, {90, 90}, "", 1},
          text("Button/Count", {65, 65}, {85, 85}, 2)},
         0},
        {"button over text", {text("A", {10, 20}, {40, 30}, 0), {"Gear", "button", {35, 15}, {60, 40}, "", 1}}, 1},
        {"above the safe area", {text("A", {10, 2}, {40, 12}, 0)}, 1},
        {"past the right edge", {text("A", {80, 20}, {110, 30}, 0)}, 1},
    };
    for (const Case& c : cases) {
        d.elements = c.elements;
        EXPECT_EQ(layoutFaults(d).size(), c.faults) << c.what;
    }
}

struct LayoutCase {
    std::string level;
    Shape shape;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.level << " at " << c.shape.name; }

std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> out;
    for (const std::string& level : levelsOfBuildList())
        for (const Shape& s : kShapes) out.push_back({level, s});
    return out;
}

class LevelLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "sb-layout-" + std::to_string(::getpid()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root = fs::temp_directory_path() / name;
        fs::remove_all(root);
        fs::create_directories(root / "save");
        Log::setEcho(false);
        GameWorldOptions o;
        o.dataDir = std::string(SB_SOURCE_DIR) + "/data";
        o.saveDir = (root / "save").string();
        o.screenWidth = GetParam().shape.width;
        o.screenHeight = GetParam().shape.height;
        o.fillWithoutDrawing = true;
        world = std::make_unique<GameWorld>(o);
        ASSERT_TRUE(world->engine().loadBuildList());
        const int index = world->sceneIndex(GetParam().level);
        ASSERT_GT(index, 0) << GetParam().level;
        ASSERT_TRUE(world->start(index)) << world->engine().lastLoadError();
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(root);
    }

    // Writes the dump of the frame just drawn, reads it back as QA would, and checks it.
    void check(const std::string& screen) {
        const fs::path file = root / (screen + ".json");
        const long long frame = world->engine().time().frameCount;
        ASSERT_TRUE(writeUiDump(*world->ui(), frame, file.string()));
        std::ifstream in(file);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        UiDump d;
        std::string error;
        ASSERT_TRUE(UiDump::fromJson(j, d, error)) << error;
        EXPECT_EQ(d.frame, frame);
        const auto texts =
            std::count_if(d.elements.begin(), d.elements.end(), [](auto& e) { return e.kind == "text"; });
        EXPECT_GE(texts, 1) << screen << ": nothing to read";
        for (const std::string& f : layoutFaults(d))
            ADD_FAILURE() << GetParam().level << " " << screen << " at " << GetParam().shape.name << ": " << f;
    }

    fs::path root;
    std::unique_ptr<GameWorld> world;
};

TEST_P(LevelLayout, StartScreenAndPlayReadCleanly) {
    world->frames(2);
    check("start");
    ASSERT_TRUE(world->click("GameRoot/UI/Canvas/StartPanel"));
    world->seconds(1);
    check("play");
}

INSTANTIATE_TEST_SUITE_P(BuildList, LevelLayout, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return info.param.level + "_" + info.param.shape.name; });

} // namespace
