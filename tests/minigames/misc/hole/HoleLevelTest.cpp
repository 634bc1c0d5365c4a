// The shipped Hole level played through the interface and the finger: the
// start screen, then a finger held down on the square and moved the way a
// player steers the hole under the nearest object; everything swallowed wins,
// standing still until the clock runs out loses.
#include "tests/support/InputScript.h"
#include "tests/support/LevelFixture.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/MeshShape.h"
#include "engine/physics2d/PolygonShape2D.h"
#include "engine/render/RendererRef.h"
#include "minigames/misc/hole/HoleChangePos.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace sb;

namespace {

constexpr const char* kItemTag = "Swallowable";
constexpr float kFallen = -1.5f;
const Vec2 kPress{540, 520}; // where the thumb goes down: the grass below the square

struct HoleLevel : sbtest::LevelFixture {
    HoleChangePos* hole() const { return scene().findObjectOfType<HoleChangePos>(); }
    ViewCamera& camera() const {
        ViewCamera* c = ViewCamera::main(scene());
        SB_ASSERT(c, "the Hole level has a main camera");
        return *c;
    }
    std::vector<SceneObject*> onGround() const {
        std::vector<SceneObject*> out;
        scene().forEachObject(
            [&](SceneObject& o) {
                if (o.tag == kItemTag && o.transform().position().y > kFallen) out.push_back(&o);
            },
            false);
        return out;
    }
    // Where the finger's ray meets the plane z = 0, the joystick's plane.
    Vec2 planePoint(Vec2 screen) const {
        const Ray r = camera().screenPointToRay(screen);
        const float t = -r.origin.z / r.direction.z;
        const Vec3 p = r.origin + r.direction * t;
        return {p.x, p.y};
    }
    Vec2 screenOfPlane(Vec2 p) const {
        const Vec3 s = camera().worldToScreen({p.x, p.y, 0});
        return {s.x, s.y};
    }
    // One frame of a player steering the hole towards `target` (world x, z):
    // the finger moves to where the joystick's offset points that way.
    void steerTowards(Vec3 target) {
        const Vec3 at = hole()->transform().position();
        Vec2 d{target.x - at.x, target.z - at.z};
        const float length = d.length();
        d = length > 0.6f ? d * (1 / length) : d * (1 / 0.6f);
        const Vec2 p = screenOfPlane(centre + d);
        if (script) script->pointer(*engine, "pointer_move", p);
        fingerMove(p);
    }
    SceneObject* nearest(const std::vector<SceneObject*>& items) const {
        const Vec3 at = hole()->transform().position();
        SceneObject* best = nullptr;
        float bestDistance = 0;
        for (SceneObject* o : items) {
            const Vec3 p = o->transform().position();
            const float d = std::hypot(p.x - at.x, p.z - at.z);
            if (!best || d < bestDistance) best = o, bestDistance = d;
        }
        return best;
    }

    Vec2 centre;
    // Dismisses the start screen, writing the play from here on as an input script
    // for the program when the environment variable `scriptName` names a file.
    void begin(const char* scriptName) {
        script.emplace(scriptName);
        script->click(*engine, "GameRoot/UI/Canvas/StartPanel");
        startLevel();
    }
    std::optional<sbtest::InputScript> script;
};

// Both hole levels: the clock, what a win pays, and the input scripts their screens come from.
struct HoleCase {
    const char* scene;
    int seconds;
    int money;
    const char* winScript;
    const char* loseScript;
};
const HoleCase kLevels[] = {{"Hole", 40, 150, "SB_HOLE_INPUT", "SB_HOLE_LOSE_INPUT"},
                            {"Hole2", 45, 150, "SB_HOLE2_INPUT", "SB_HOLE2_LOSE_INPUT"}};

struct HoleLevels : HoleLevel, ::testing::WithParamInterface<HoleCase> {};

// The skilled player: finger down on the grass, the hole always steered to the
// nearest object still on the square.
TEST_P(HoleLevels, SwallowingEverythingInTimeWins) {
    const HoleCase& c = GetParam();
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    ASSERT_TRUE(hole());
    ASSERT_TRUE(ViewCamera::main(scene()));
    const size_t total = onGround().size();
    ASSERT_GE(total, 12u);
    begin(c.winScript);
    seconds(1);
    EXPECT_EQ(hole()->cutCount(), 1) << "a hole standing still is cut once";
    EXPECT_EQ(onGround().size(), total) << "nothing falls before the hole moves";

    if (script) script->pointer(*engine, "pointer_down", kPress);
    fingerDown(kPress);
    centre = planePoint(kPress);
    EXPECT_TRUE(find("JoystickRing")->getComponent<RendererRef>()->enabled()) << "the ring shows under the finger";
    int frame = 0;
    for (; frame < (c.seconds - 2) * 60 && !onGround().empty(); ++frame)
        steerTowards(nearest(onGround())->transform().position());
    if (script) script->pointer(*engine, "pointer_up", kPress);
    fingerUp();
    EXPECT_TRUE(onGround().empty()) << onGround().size() << " left after " << frame / 60 << " s";
    EXPECT_GE(frame, 15 * 60) << "over before it began";
    seconds(2);
    EXPECT_TRUE(levelCompleteShown());
    EXPECT_FALSE(gameOverShown());
    EXPECT_GT(hole()->cutCount(), 100) << "the ground was cut again as the hole moved";
    EXPECT_EQ(countSound("audio/dip_out.wav"), int(total)) << "a sound for every object swallowed";
    EXPECT_EQ(countPreset("medium_impact"), int(total)) << "a haptic for every object swallowed";
    EXPECT_EQ(countSound("audio/cheer.wav"), 1);
    EXPECT_EQ(countPreset("success"), 1);
    seconds(3);
    EXPECT_EQ(money(), c.money);
    click("GameRoot/UI/Canvas/LevelCompleteStarsPanel/NextButton");
    frames(2);
    EXPECT_EQ(engine->prefs().getInt("currentMoney", -1), c.money);
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

TEST_P(HoleLevels, StandingStillUntilTheTimeIsUpLoses) {
    const HoleCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(boot(c.scene));
    const size_t total = onGround().size();
    begin(c.loseScript);
    seconds(c.seconds - 1);
    EXPECT_FALSE(gameOverShown());
    seconds(2);
    EXPECT_TRUE(gameOverShown());
    EXPECT_FALSE(levelCompleteShown());
    EXPECT_EQ(onGround().size(), total);
    EXPECT_EQ(hole()->cutCount(), 1);
    EXPECT_EQ(countSound("audio/steam_puff.wav"), 1);
    EXPECT_EQ(countPreset("failure"), 1);
    EXPECT_EQ(money(), 0);
}

// Held hard towards each side of the board in turn, the hole stops with its rim
// on the square's edge and stays on the screen.
TEST_P(HoleLevels, TheHoleStaysOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(boot(GetParam().scene));
    startLevel();
    seconds(1);
    const float rim = hole()->transform().localScale().x; // the outline's radius 2 times 0.5
    fingerDown(kPress);
    centre = planePoint(kPress);
    const struct {
        Vec2 push;  // on the joystick's plane
        float x, z; // where the hole must stop, 0 for an axis it does not reach
    } sides[] = {{{-3, 0}, -5 + rim, 0}, {{0, 3}, 0, 19 - rim}, {{3, 0}, 5 - rim, 0}, {{0, -3}, 0, 1 + rim}};
    for (const auto& side : sides) {
        fingerMove(screenOfPlane(centre + side.push));
        seconds(5);
        const Vec3 at = hole()->transform().position();
        if (side.x != 0) {
            EXPECT_NEAR(at.x, side.x, 0.05f);
        }
        if (side.z != 0) {
            EXPECT_NEAR(at.z, side.z, 0.05f);
        }
        const Vec3 seen = camera().worldToScreen(at);
        EXPECT_TRUE(seen.x > 0 && seen.x < 1080 && seen.y > 0 && seen.y < 1920) << seen.x << ", " << seen.y;
    }
    fingerUp();
}

// More than one way wins: the nearest object first, the farthest row first, or
// along the square from left to right.
TEST_F(HoleLevel, OtherOrdersOfSwallowingWinToo) {
    using Pick = SceneObject* (*)(const std::vector<SceneObject*>&);
    const struct {
        const char* name;
        Pick pick;
    } ways[] = {
        {"far row first",
         [](const std::vector<SceneObject*>& items) {
             return *std::max_element(items.begin(), items.end(), [](SceneObject* a, SceneObject* b) {
                 return a->transform().position().z < b->transform().position().z;
             });
         }},
        {"left to right",
         [](const std::vector<SceneObject*>& items) {
             return *std::min_element(items.begin(), items.end(), [](SceneObject* a, SceneObject* b) {
                 return a->transform().position().x < b->transform().position().x;
             });
         }},
    };
    for (const auto& way : ways) {
        ASSERT_NO_FATAL_FAILURE(boot("Hole"));
        startLevel();
        seconds(1);
        fingerDown(kPress);
        centre = planePoint(kPress);
        int frame = 0;
        for (; frame < 38 * 60 && !onGround().empty(); ++frame)
            steerTowards(way.pick(onGround())->transform().position());
        fingerUp();
        seconds(2);
        EXPECT_TRUE(levelCompleteShown()) << way.name << ": " << onGround().size() << " left";
        EXPECT_GE(frame, 15 * 60) << way.name;
        world.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, HoleLevels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<HoleCase>& i) { return std::string(i.param.scene); });

TEST_F(HoleLevel, TheHoleCutsTheShippedGroundWhereItStands) {
    ASSERT_NO_FATAL_FAILURE(boot("Hole"));
    startLevel();
    frames(2);
    HoleChangePos* h = hole();
    ASSERT_TRUE(h && h->ground2DCol && h->generatedMeshCollider);
    ASSERT_EQ(h->ground2DCol->pathCount(), 2);
    // The cut's centre is the hole's x and z; its radius the hole's scale times the outline's.
    Vec2 lo = h->ground2DCol->paths[1][0], hi = lo;
    for (Vec2 p : h->ground2DCol->paths[1]) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    const Vec3 at = h->transform().position();
    EXPECT_NEAR((lo.x + hi.x) / 2, at.x, 1e-3);
    EXPECT_NEAR((lo.y + hi.y) / 2, at.z, 1e-3);
    EXPECT_NEAR((hi.x - lo.x) / 2, h->transform().localScale().x * h->initialScale * 2, 1e-3);
    EXPECT_GT(h->generatedMeshCollider->mesh().triangleCount(), 60u);
}

} // namespace
