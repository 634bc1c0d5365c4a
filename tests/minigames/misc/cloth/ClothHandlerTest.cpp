// The cloth handler on a small cloth whose particles sit at chosen heights: what
// each look pins, frees and sets, and how the timed sequences pin in batches.
#include "minigames/misc/cloth/ClothHandler.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/ClothSim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

// One small triangle per height, flat at that height: particles 3k, 3k+1 and 3k+2 are at heights[k].
MeshData atHeights(const std::vector<float>& heights) {
    MeshData m;
    std::vector<uint32_t> idx;
    for (size_t k = 0; k < heights.size(); ++k) {
        // Triangles are 1 wide and start 3 apart, so groups never touch or share a particle.
        // Heights {0, 2} give particles 0 to 2 at y 0 from x = 0, and 3 to 5 at y 2 from x = 3.
        float x = 3 * float(k), y = heights[k];
        // The first index is taken before the insert, while the size still equals the number of
        // earlier particles.
        uint32_t a = uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), {{x, y, 0}, {x, y, 1}, {x + 1, y, 0}});
        idx.insert(idx.end(), {a, a + 1, a + 2});
    }
    m.subMeshes = {idx};
    return m;
}

// make() builds a cloth object and points cloth at its simulation; the helpers below then read
// that cloth's coefficients, where a max distance of 0 means pinned. They follow the cloth made
// last, so after a second make() they no longer describe the first.
class ClothHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        engine.physics().gravity = {}; // particles stay exactly at their heights
        scene = &engine.startEmptyScene("Cloth");
    }
    void TearDown() override { Log::setEcho(true); }

    // A cloth object with a box collider `height` high standing on its origin, and the handler.
    ClothHandler* make(const std::vector<float>& heights, float height = 4, bool collider = true,
                       bool withCloth = true) {
        SceneObject* o = scene->createObject("Dress");
        // The handler takes the cloth's coefficients when it is enabled, so mesh and collider must
        // be there before the object becomes active.
        o->setActive(false);
        // Without a cloth the member keeps its earlier value, null at first, so the coefficient
        // helpers must not be used for such a handler.
        if (withCloth) {
            cloth = o->addComponent<ClothSim>();
            cloth->setMesh(atHeights(heights));
        }
        if (collider) {
            auto* box = o->addComponent<BoxShape>();
            box->size = {1, height, 1};
            // Lifting the centre by half the height makes the box run from y 0 to height, so
            // heights in the tests can be read as distances from its bottom.
            box->center = {0, height / 2, 0};
        }
        auto* h = o->addComponent<ClothHandler>();
        o->setActive(true);
        return h;
    }
    // Whether each height group is pinned (every particle of the group has max distance 0).
    std::vector<bool> pinned() const {
        std::vector<bool> out;
        auto c = cloth->coefficients();
        // One particle stands for each group of three, as they share a height. Writing the bound
        // as i + 2 < size also keeps an empty cloth from wrapping the unsigned arithmetic.
        for (size_t i = 0; i + 2 < c.size(); i += 3) out.push_back(c[i].maxDistance == 0);
        return out;
    }
    std::vector<float> maxDistances() const {
        std::vector<float> out;
        auto c = cloth->coefficients();
        for (size_t i = 0; i + 2 < c.size(); i += 3) out.push_back(c[i].maxDistance);
        return out;
    }
    int pinnedParticles() const {
        int k = 0;
        for (const ClothCoefficient& r : cloth->coefficients()) k += r.maxDistance == 0;
        return k;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }

    // Members are built in this order: the log capture comes before the world so that it hears the
    // world's start-up, and engine must follow world because it refers into it.
    LogCapture log;
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
    ClothSim* cloth = nullptr;
};

TEST_F(ClothHandlerTest, EachLookPinsByHeightAndLeavesItsSettings) {
    // This comes to 0.5 * (4 * 0.5) = 1, so in the fabric case 1 is pinned and the next float
    // below it is free.
    const float halfHalf = 0.5f * (4 * 0.5f); // half of the 4-high collider's half-height
    struct Case {
        const char* look;
        std::vector<float> heights;
        std::vector<bool> pinned;
    } cases[] = {
        // |y| < 1: exactly 1 (and -1) is not pinned.
        {"cut", {-1, -0.999f, 0, 0.999f, 1, 1.5f}, {false, true, true, true, false, false}},
        // y >= 0.5 x half-height: exactly there is pinned.
        {"fabric", {0, std::nextafter(halfHalf, 0.0f), halfHalf, 3.5f}, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        ClothHandler* h = make(c.heights);
        // These values differ from what the looks set, so a look that should leave one alone is
        // caught if it writes it. Both looks keep the stretching stiffness; only the cut keeps the
        // random acceleration.
        cloth->stretchingStiffness = 0.3f;
        cloth->randomAcceleration = {1, 2, 3};
        if (std::string(c.look) == "cut") {
            h->ApplyCut();
            EXPECT_EQ(cloth->bendingStiffness, 0);
            EXPECT_EQ(cloth->worldAccelerationScale, 1);
            EXPECT_EQ(cloth->worldVelocityScale, 1);
            EXPECT_EQ(cloth->randomAcceleration, (Vec3{1, 2, 3}));
        } else {
            h->ApplyFabric();
            EXPECT_EQ(cloth->bendingStiffness, 1);
            EXPECT_EQ(cloth->worldAccelerationScale, 0.5f);
            EXPECT_EQ(cloth->worldVelocityScale, 0.5f);
            EXPECT_EQ(cloth->randomAcceleration, (Vec3{0, 0, 10}));
        }
        EXPECT_EQ(cloth->stretchingStiffness, 0.3f) << c.look;
        EXPECT_EQ(pinned(), c.pinned) << c.look;
        // The old cloth is removed, with a frame for it to go, before the next round builds its
        // own.
        scene->destroy(&h->object());
        frames(1);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(ClothHandlerTest, ResetCoefficientsRestoresThePinningOnly) {
    ClothHandler* h = make({0, 2, 3.5f});
    auto start = cloth->coefficients();
    // Index 3 is the first particle of the group at height 2. A value that is neither pinned nor a
    // plain default shows that the exact numbers come back.
    start[3].maxDistance = 0.25f; // taken as they are when the handler is enabled
    cloth->setCoefficients(start);
    // Switching the handler off and on makes it take the changed coefficients as its starting
    // points.
    h->setEnabled(false);
    h->setEnabled(true);
    ASSERT_EQ(h->initialPoints, start);

    h->ApplyFabric();
    // Fabric pins the groups at 2 and 3.5, so the cloth must differ here; otherwise the reset
    // would have nothing to undo.
    ASSERT_NE(cloth->coefficients(), start);
    h->ResetCoefficients();
    EXPECT_EQ(cloth->coefficients(), start);
    EXPECT_EQ(cloth->bendingStiffness, 1);
    EXPECT_EQ(cloth->worldVelocityScale, 0.5f);
    EXPECT_EQ(cloth->randomAcceleration, (Vec3{0, 0, 10}));
}

TEST_F(ClothHandlerTest, StiffenTopPinsAbove98PercentOfTheHeightAndFreesTheRest) {
    const float height = 4;
    // For a height of 4 this is 4 - 0.08 = 3.92. The group exactly there must stay free and the
    // next float above must be pinned, so this sum has to round just as the handler's does.
    const float threshold = height + height * (-0.02f);
    ClothHandler* h = make({0.5f, 2, threshold, std::nextafter(threshold, 5.0f), 4}, height);
    h->ApplyCut(); // pins the lowest group; the sequence frees it again
    ASSERT_TRUE(pinned()[0]);
    TaskHandle run = h->startSequence(h->StiffenTopFabric());
    frames(3);
    EXPECT_FALSE(run.running());
    // Freed particles get a max distance of 1, and that includes the lowest group, which the cut
    // had pinned.
    EXPECT_EQ(maxDistances(), (std::vector<float>{1, 1, 1, 0, 0}));
    EXPECT_EQ(cloth->stretchingStiffness, 1);
    EXPECT_EQ(cloth->bendingStiffness, 0);
    EXPECT_EQ(cloth->worldVelocityScale, 0.5f);
    EXPECT_EQ(cloth->worldAccelerationScale, 1);
    EXPECT_EQ(cloth->randomAcceleration, (Vec3{20, 20, 20}));
}

TEST_F(ClothHandlerTest, StiffenBottomPinsBelowOneLoggingEachAndEndsAtOnceWithNothingThere) {
    ClothHandler* h = make({1, 1.5f, 3});
    TaskHandle none = h->startSequence(h->StiffenBottomFabric());
    EXPECT_FALSE(none.running()) << "nothing below y = 1: no wait at all";
    EXPECT_EQ(pinnedParticles(), 0);
    scene->destroy(&h->object());
    frames(1);

    log.clear();
    // Three of the four groups lie below 1, which gives 3 * 3 = 9 log lines. The group at -2 is
    // pinned as well: unlike the cut, this sequence has no lower limit.
    h = make({0.5f, 1, -2, 0.999f});
    TaskHandle some = h->startSequence(h->StiffenBottomFabric());
    frames(3);
    EXPECT_FALSE(some.running());
    EXPECT_EQ(pinned(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(log.count(LogLevel::Info, "cloth: stiffening particle"), 9);
    // This is particle 1, the second corner of the first triangle, and the only one at that place.
    EXPECT_EQ(log.count(LogLevel::Info, "at (0, 0.5, 1)"), 1);
}

TEST_F(ClothHandlerTest, StiffenFabricPinsParticleZeroThenFifteenPerFrameAndRunsTwiceSideBySide) {
    ClothHandler* h = make(std::vector<float>(16, 2.0f)); // 48 particles
    TaskHandle first = h->startSequence(h->StiffenFabric());
    EXPECT_EQ(pinnedParticles(), 1) << "particle 0 alone, in the caller's frame";
    // Each frame adds 15 to the first particle: 1, 16, 31, 46, and then only the last 2 of the 48
    // remain.
    for (int expected : {16, 31, 46, 48}) {
        frames(1);
        EXPECT_EQ(pinnedParticles(), expected);
    }
    frames(1);
    EXPECT_FALSE(first.running());

    // Started twice, both run to the end, each with its own copy.
    h->ResetCoefficients();
    ASSERT_EQ(pinnedParticles(), 0);
    TaskHandle a = h->startSequence(h->StiffenFabric());
    TaskHandle b = h->startSequence(h->StiffenFabric());
    frames(2);
    EXPECT_TRUE(a.running() && b.running());
    // Two runs together reach the same 31 as one run would, because both pin the same particles in
    // the same order.
    EXPECT_EQ(pinnedParticles(), 31);
    frames(4);
    EXPECT_FALSE(a.running() || b.running());
    EXPECT_EQ(pinnedParticles(), 48);

    // The scene-data operation starts the same sequence on the handler.
    h->ResetCoefficients();
    h->BeginStiffenFabric();
    EXPECT_EQ(pinnedParticles(), 1);
    frames(5);
    EXPECT_EQ(pinnedParticles(), 48);
}

TEST_F(ClothHandlerTest, WithoutClothParticlesOrColliderTheDependentStepDoesNothingWithOneLine) {
    ClothHandler* none = make({}, 4, true, false); // no cloth at all
    // Five operations in a row need the missing cloth, yet the error is written once for the
    // handler, not once per call.
    none->ApplyCut();
    none->ApplyFabric();
    none->ResetCoefficients();
    EXPECT_FALSE(none->startSequence(none->StiffenFabric()).running());
    none->BeginStiffenTopFabric();
    EXPECT_EQ(log.count(LogLevel::Error, "ClothHandler.cloth"), 1);

    log.clear();
    ClothHandler* empty = make({}); // a cloth with no particles
    empty->ApplyFabric();
    empty->BeginStiffenBottomFabric();
    EXPECT_EQ(cloth->bendingStiffness, 1) << "the settings still apply";
    EXPECT_EQ(log.count(LogLevel::Error, "the cloth has no particles"), 1);

    log.clear();
    ClothHandler* bare = make({0, 3.5f}, 4, false); // no collider to measure
    bare->ApplyFabric();
    // Both the fabric look and this sequence need the collider's height. Without it neither pins
    // the group at 3.5, but the sequence still applies its settings and ends at once.
    TaskHandle top = bare->startSequence(bare->StiffenTopFabric());
    EXPECT_FALSE(top.running());
    EXPECT_EQ(pinnedParticles(), 0);
    EXPECT_EQ(cloth->randomAcceleration, (Vec3{20, 20, 20}));
    EXPECT_EQ(log.count(LogLevel::Error, "ClothHandler.collider"), 1);
    frames(2);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

} // namespace

namespace {

TEST(ClothHandlerSceneData, AHandlerWithoutClothIsReportedWhenTheSceneLoads) {
    LogCapture log;
    Log::setEcho(false);
    GameWorldOptions o = GameWorldOptions::physicsOnly();
    o.dataDir = std::string(SB_SOURCE_DIR) + "/tests/minigames/misc/cloth/fixtures";
    GameWorld world(o);
    // The fixture is the only entry, so index 0 below loads it.
    world.engine().setBuildList({{"scenes/BadDress.json", "BadDress"}});
    EXPECT_FALSE(world.engine().startScene(0));
    EXPECT_EQ(log.count(LogLevel::Error, "no ClothSim on the object"), 1);
    // There is no fixture class to restore the echo here. The checks above are EXPECTs, which
    // don't leave the test on failure, so this line is still reached.
    Log::setEcho(true);
}

} // namespace
