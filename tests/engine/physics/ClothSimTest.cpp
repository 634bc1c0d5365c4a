/*
 * Steps small cloths through a live scene and checks where their particles end up. Tests that
 * build their own cloth make a mesh in code, change settings or coefficients, advance the world
 * and compare the positions with a copy taken earlier or with the mesh itself. Particle positions
 * are in the cloth object's own space, so a cloth whose object stands at height 5 still starts at
 * y = 0. Coefficients are read into a copy, changed and written back, and a maxDistance of 0 pins
 * a particle. Two further tests load their cloths from scene files through an engine of their own.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Scene.h"
#include "engine/physics/ClothSim.h"

#include <cmath>

namespace sb::phystest {
namespace {

// A flat n × n grid of side `size` in the XZ plane at y = 0, facing up.
MeshData grid(int n, float size) {
    // Needs n >= 2, since the spacing divides by n - 1.
    MeshData m;
    // Row by row, so vertex (x, z) has index z * n + x. For grid(6, 2) the spacing is 2 / 5 = 0.4,
    // and index 7 is column 1 of row 1, at (0.4, 0, 0.4).
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            m.positions.push_back({size * float(x) / float(n - 1), 0, size * float(z) / float(n - 1)});
    std::vector<uint32_t> idx;
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            // a and b lie on row z, c and d on the row after it: the first cell for n = 6 is 0, 1,
            // 6, 7.
            uint32_t a = uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
            // The order a, c, b goes first along +z and then towards +x, and z cross x is +y,
            // which makes the triangles face up.
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    m.subMeshes = {idx};
    return m;
}

class ClothTest : public PhysicsTest {
protected:
    // The defaults give 36 particles 0.4 apart; tests that pick particles by index or compare with
    // grid(6, 2) rely on them.
    ClothSim* makeCloth(int n = 6, float size = 2) {
        SceneObject* o = scene->createObject("Cloth");
        o->transform().setPosition({0, 5, 0});
        ClothSim* cloth = o->addComponent<ClothSim>();
        cloth->setMesh(grid(n, size));
        return cloth;
    }
    // Pins every particle on the edge x = 0.
    static void pinEdge(ClothSim& cloth) {
        auto c = cloth.coefficients();
        // Goes by the current positions, so call it before the cloth has moved. The exact
        // comparison holds because column 0 is computed as size * 0 / (n - 1).
        for (size_t i = 0; i < c.size(); ++i)
            if (cloth.particlePositions()[i].x == 0) c[i].maxDistance = 0;
        cloth.setCoefficients(c);
    }
};

TEST_F(ClothTest, PinnedParticlesStayPutWhileFreeOnesFall) {
    ClothSim* cloth = makeCloth();
    cloth->damping = 0.05f; // settles the swing
    // Has to be a copy taken before the steps, as the particles are about to leave these places.
    const std::vector<Vec3> start = cloth->particlePositions();
    pinEdge(*cloth);
    seconds(2);
    const auto& now = cloth->particlePositions();
    ASSERT_EQ(now.size(), start.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (start[i].x == 0) {
            // Compared exactly: a pinned particle is held at its place, not pulled back to
            // somewhere near it.
            EXPECT_EQ(now[i], start[i]) << "pinned " << i;
        } else {
            EXPECT_LT(now[i].y, start[i].y - 0.05f) << "free " << i;
            EXPECT_TRUE(now[i].isFinite());
        }
    }
    // Hanging from its edge, the far side ends up well below and about one cloth length away.
    float farY = 0;
    // The last column is 2 * 5 / 5, exactly 2, so the equality test picks out the edge opposite
    // the pins.
    for (size_t i = 0; i < now.size(); ++i)
        if (start[i].x == 2) farY = std::min(farY, now[i].y);
    EXPECT_LT(farY, -1.5f);
    // Each particle is measured from the pinned point on its own row; 2.2 is the cloth's width of
    // 2 plus a tenth for stretch.
    for (size_t i = 0; i < now.size(); ++i) EXPECT_LT(Vec3::distance(now[i], {0, 0, start[i].z}), 2.2f);
}

TEST_F(ClothTest, RandomGustsShakeTheWholeClothAlikeSoItKeepsItsShape) {
    ClothSim* cloth = makeCloth();
    // With no gravity and no pins, the gusts are all that can move the cloth.
    cloth->useGravity = false;
    cloth->randomAcceleration = {20, 20, 20};
    const std::vector<Vec3> start = cloth->particlePositions();
    steps(60);
    const auto& now = cloth->particlePositions();
    ASSERT_EQ(now.size(), start.size());
    // Without this check a cloth that never moved would pass the shape comparison below.
    EXPECT_GT(Vec3::distance(now[0], start[0]), 1e-3f) << "the gusts move it";
    // Every particle went the same way: no two moved apart or together, so no folds.
    for (size_t i = 1; i < now.size(); ++i) EXPECT_LT(Vec3::distance(now[i] - now[0], start[i] - start[0]), 1e-4f) << i;
}

TEST_F(ClothTest, CoefficientsTakeEffectOnlyWhenWrittenBack) {
    ClothSim* cloth = makeCloth();
    auto copy = cloth->coefficients();
    ASSERT_EQ(copy.size(), size_t(cloth->particleCount()));
    for (auto& c : copy) c.maxDistance = 0;
    steps(10);
    EXPECT_LT(cloth->particlePositions()[5].y, 0); // the copy alone changed nothing

    cloth->setCoefficients(copy);
    // The particles have fallen for 10 steps; with no distance allowed, a single step must bring
    // them all the way back.
    steps(1);
    for (int i = 0; i < cloth->particleCount(); ++i) EXPECT_EQ(cloth->particlePositions()[size_t(i)].y, 0);

    // Cleared so that the count of 2 below covers just the two refused writes.
    log.clear();
    // First 35 entries for 36 particles, then the right number with -1 in the last entry. Each
    // write must be refused with an error naming the object.
    copy.pop_back();
    cloth->setCoefficients(copy);
    copy.push_back({-1, 0});
    cloth->setCoefficients(copy);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Cloth\""), 2);
    EXPECT_EQ(cloth->coefficients()[0].maxDistance, 0);
    // The last entry is where the second array held -1, so a 0 here shows that the refused array
    // was not taken over in part.
    EXPECT_EQ(cloth->coefficients().back().maxDistance, 0);
}

TEST_F(ClothTest, MaxDistanceAndBackstopBoundEachParticle) {
    ClothSim* cloth = makeCloth();
    auto c = cloth->coefficients();
    // Nothing is pinned, so the whole cloth drops until these limits hold it.
    for (auto& r : c) r.maxDistance = 0.3f;
    c[7].collisionSphereDistance = 0.1f; // may not sink more than 0.1 below its place
    cloth->setCoefficients(c);
    seconds(2);
    const auto& now = cloth->particlePositions();
    const std::vector<Vec3> rest = grid(6, 2).positions;
    for (size_t i = 0; i < now.size(); ++i) EXPECT_LE(Vec3::distance(now[i], rest[i]), 0.3f + 1e-4f) << i;
    // The backstop of 0.1 stops this particle well before its maxDistance of 0.3 would, while the
    // last particle, which has no such backstop set, sinks nearly the full 0.3.
    EXPECT_NEAR(now[7].y, -0.1f, 1e-3f);
    EXPECT_LT(now.back().y, -0.25f);
}

TEST_F(ClothTest, SeamVerticesShareOneParticle) {
    // Two triangles split along a seam: four corners, six vertices.
    MeshData m;
    // Vertices 1 and 3 share a place, and so do 2 and 5, which leaves 6 - 2 = 4 particles.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    m.subMeshes = {{0, 2, 1, 3, 5, 4}};
    SceneObject* o = scene->createObject("Seam");
    auto* cloth = o->addComponent<ClothSim>();
    cloth->setMesh(m);
    EXPECT_EQ(cloth->particleCount(), 4);
    auto c = cloth->coefficients();
    c[0].maxDistance = 0;
    cloth->setCoefficients(c);
    seconds(1);
    std::vector<Vec3> perVertex;
    // Spreads the four particles back over the six mesh vertices, so both sides of the seam must
    // come out identical or the cloth would show a gap.
    cloth->vertexPositions(perVertex);
    ASSERT_EQ(perVertex.size(), 6u);
    EXPECT_EQ(perVertex[1], perVertex[3]);
    EXPECT_EQ(perVertex[2], perVertex[5]);
    EXPECT_EQ(perVertex[0], (Vec3{0, 0, 0}));
    EXPECT_LT(perVertex[4].y, -0.2f);
}

TEST_F(ClothTest, TheObjectsOwnMotionMovesTheClothByTheVelocityScale) {
    // Gravity is off so that any movement within the cloth comes from moving its object.
    engine.physics().gravity = {};
    for (float scale : {0.0f, 1.0f}) {
        ClothSim* cloth = makeCloth();
        cloth->worldVelocityScale = scale;
        cloth->worldAccelerationScale = 0;
        pinEdge(*cloth);
        const std::vector<Vec3> start = cloth->particlePositions();
        for (int i = 0; i < 20; ++i) {
            // 20 steps of 0.05 lift the object by 1 unit in all.
            cloth->transform().translate({0, 0.05f, 0}, true);
            steps(1);
        }
        // In the object's own space the pinned edge stands still, so lagging behind the rise shows
        // up as a negative y at the far corner.
        float far = cloth->particlePositions().back().y - start.back().y;
        if (scale == 0) {
            EXPECT_EQ(far, 0) << "carried rigidly";
        } else {
            EXPECT_LT(far, -0.3f) << "trails behind the rising object";
        }
        scene->destroy(&cloth->object());
        steps(1);
    }
}

TEST_F(ClothTest, DisabledOrWithoutAWorldItDoesNotMove) {
    ClothSim* cloth = makeCloth();
    cloth->setEnabled(false);
    steps(10);
    EXPECT_EQ(cloth->particlePositions(), grid(6, 2).positions);

    // This engine is given no PhysicsWorld, so its frames run with nothing to simulate the cloth.
    Engine bare;
    Scene& s = bare.startEmptyScene();
    auto* lone = s.createObject("Lone")->addComponent<ClothSim>();
    lone->setMesh(grid(3, 1));
    for (int i = 0; i < 10; ++i) bare.frame(kStep);
    EXPECT_EQ(lone->particlePositions(), grid(3, 1).positions);
}

} // namespace
} // namespace sb::phystest

namespace sb::phystest {
namespace {

TEST_F(ClothTest, GeneratedShapesHaveOneParticlePerCornerFromTheBottomUp) {
    struct Case {
        ClothShape shape;
        Vec3 size;
        int columns, rows;
    } cases[] = {
        {ClothShape::Sheet, {2, 3, 0}, 4, 5},
        {ClothShape::Sheet, {1, 1, 0}, 2, 2},
        {ClothShape::Tube, {1, 2, 0.5f}, 16, 6}, // the seam column shares its particles
        {ClothShape::Tube, {1, 2, 1}, 3, 3},
    };
    for (const Case& c : cases) {
        MeshData m = makeClothMesh(c.shape, c.size, c.columns, c.rows);
        SceneObject* o = scene->createObject("Made");
        auto* cloth = o->addComponent<ClothSim>();
        cloth->setMesh(m);
        // Vertices at the same place merge, so neither the second side nor the tube's seam adds
        // particles: the 16 x 6 tube has 96.
        ASSERT_EQ(cloth->particleCount(), c.columns * c.rows);
        // Both sides are drawn, on vertices of their own.
        EXPECT_TRUE(m.valid());
        EXPECT_EQ(m.normals.size(), m.positions.size());
        float lo = INFINITY, hi = -INFINITY;
        for (Vec3 p : cloth->particlePositions()) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
        // The shape stands on y = 0 and rises to size.y; it is not centred on its origin.
        EXPECT_FLOAT_EQ(lo, 0);
        EXPECT_FLOAT_EQ(hi, c.size.y);
        scene->destroy(o);
    }
    // The loop destroys its cloths without stepping in between, so this frame runs after all four
    // have come and gone.
    steps(1);
}

class ClothSceneTest : public ::testing::Test {
protected:
    ClothSceneTest() {
        Log::setEcho(false);
        engine.addSystem(&world);
        engine.setBuildList({{"scenes/Cloths.json", "Cloths"}});
    }
    // The echo setting is static and outlives the fixture, so it is switched back on for later
    // tests.
    ~ClothSceneTest() override { Log::setEcho(true); }
    static EngineConfig config() {
        EngineConfig c;
        c.dataDir = std::string(SB_SOURCE_DIR) + "/tests/engine/physics/fixtures";
        return c;
    }
    void seconds(float s) {
        // Adds a half before truncating, so that a quotient such as 179.99 gives 180 steps and not
        // 179.
        for (int i = 0; i < int(s / kStep + 0.5f); ++i) engine.frame(kStep);
    }
    LogCapture log;
    // The world holds on to the engine, so the engine is declared first: members are built in this
    // order and destroyed in reverse.
    Engine engine{config()};
    PhysicsWorld world{engine};
};

TEST_F(ClothSceneTest, ClothFromSceneDataHangsFromItsTopRowsAndStaysOutOfItsColliders) {
    ASSERT_TRUE(engine.startScene(0));
    Scene& s = *engine.activeScene();
    ClothSim* dress = s.find("Dress")->getComponent<ClothSim>();
    ClothSim* banner = s.find("Banner")->getComponent<ClothSim>();
    ASSERT_EQ(dress->particleCount(), 12 * 8);
    ASSERT_EQ(banner->particleCount(), 5 * 8);
    auto pinnedCount = [](const ClothSim& c) {
        int k = 0;
        for (const ClothCoefficient& r : c.coefficients()) k += r.maxDistance == 0;
        return k;
    };
    // One full row of 12 on the dress; on the banner, 10 pins are two rows of 5.
    EXPECT_EQ(pinnedCount(*dress), 12);
    EXPECT_EQ(pinnedCount(*banner), 10);

    const std::vector<Vec3> bannerStart = banner->particlePositions();
    seconds(3);
    // The dress is narrower than the body it is put on: it is pushed out to the capsule.
    for (const Vec3& p : dress->particlePositions()) {
        ASSERT_TRUE(p.isFinite());
        Vec3 w = p; // the dress sits at the origin
        // The capsule's axis runs from y = 0.9 to 2.1 with radius 0.6. Clamping gives the axis
        // point nearest to the particle: one at y = 0.5 is measured from 0.9, one at 1.5 from its
        // own height.
        float axis = std::clamp(w.y, 0.9f, 2.1f);
        EXPECT_GE(Vec3::distance(w, {0, axis, 0}), 0.6f - 1e-3f) << w.x << " " << w.y << " " << w.z;
    }
    // The banner hangs through the head's place: it drapes over the head's front instead.
    Vec3 headAt = s.find("Head")->transform().position();
    const Mat4& bannerFrame = banner->transform().localToWorld();
    float front = INFINITY;
    for (size_t i = 0; i < banner->particlePositions().size(); ++i) {
        // The head's position is in world space, so the banner's particles are brought there
        // before measuring.
        Vec3 w = bannerFrame.transformPoint(banner->particlePositions()[i]);
        EXPECT_GE(Vec3::distance(w, headAt), 0.5f - 1e-3f);
        front = std::min(front, w.z);
        if (banner->coefficients()[i].maxDistance == 0) {
            EXPECT_EQ(banner->particlePositions()[i], bannerStart[i]);
        }
    }
    EXPECT_LT(front, -0.4f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(ClothSceneTest, AColliderThatIsNeitherSphereNorCapsuleRefusesTheScene) {
    engine.setBuildList({{"scenes/Cloths.json", "Cloths"}, {"scenes/BadCloth.json", "BadCloth"}});
    // Index 1 is the bad scene. One unusable collider entry fails the whole start instead of being
    // dropped.
    EXPECT_FALSE(engine.startScene(1));
    EXPECT_EQ(log.count(LogLevel::Error, "colliders entry 0 is neither a sphere nor a capsule"), 1)
        << engine.lastLoadError();
}

TEST_F(ClothTest, AColliderGoneOrOfTheWrongKindIsPassedThroughWithOneLine) {
    ClothSim* cloth = makeCloth();
    SceneObject* crate = box("Crate", {0, 3, 0});
    SceneObject* head = ball("Head", {1, 4, 1}, 0.5f, false);
    cloth->colliders = {Ref<Collider3D>(crate->getComponent<BoxShape>()),
                        Ref<Collider3D>(head->getComponent<SphereShape>())};
    // Destroyed after the cloth has taken its reference, which leaves the list with an entry whose
    // object is gone.
    scene->destroy(head);
    log.clear();
    seconds(1);
    // The box is passed through, the gone sphere skipped; the cloth goes on falling, reported once.
    EXPECT_EQ(log.count(LogLevel::Error, "ClothSim.colliders"), 1);
    for (Vec3 p : cloth->particlePositions()) EXPECT_TRUE(p.isFinite());
    EXPECT_LT(cloth->particlePositions()[5].y, -0.5f);
}

TEST_F(ClothTest, StaysFiniteAndNearItsPlaceForEverySettingAndMotion) {
    // The end states the handler's operations leave, at their extremes, each with the
    // object turned steadily, jolted back and forth, or teleported.
    struct Setting {
        float bending, stretching, velocity, acceleration;
        Vec3 random;
        int iterations;
    } settings[] = {
        {0, 1, 1, 1, {}, 4},               // cut
        {1, 1, 0.5f, 0.5f, {0, 0, 10}, 4}, // fabric
        {0, 1, 0.5f, 1, {20, 20, 20}, 4},  // top stiffened
        {1, 1, 1, 1, {20, 20, 20}, 16},
        {0, 0.5f, 1, 1, {20, 20, 20}, 1},
    };
    enum Motion { Turn, Jolt, Teleport };
    for (const Setting& st : settings)
        for (Motion motion : {Turn, Jolt, Teleport}) {
            ClothSim* cloth = makeCloth(8, 2);
            cloth->bendingStiffness = st.bending;
            cloth->stretchingStiffness = st.stretching;
            cloth->worldVelocityScale = st.velocity;
            cloth->worldAccelerationScale = st.acceleration;
            cloth->randomAcceleration = st.random;
            cloth->solverIterations = st.iterations;
            pinEdge(*cloth);
            SceneTransform& t = cloth->transform();
            for (int i = 0; i < 300; ++i) {
                if (motion == Turn) t.rotate(Vec3{0, 6, 0});
                // Alternates -0.8 and +0.8, so the object is back where it began after every
                // second step.
                if (motion == Jolt) t.translate({i % 2 ? 0.8f : -0.8f, 0, 0}, true);
                // Jumps at steps 0, 50, 100 and so on, to x = 0, 50, 100, up to 250.
                if (motion == Teleport && i % 50 == 0) t.setPosition({float(i), 5, 0});
                steps(1);
                for (Vec3 p : cloth->particlePositions()) {
                    ASSERT_TRUE(p.isFinite()) << "step " << i;
                    // Tethered by its pinned edge (2 wide): stretched at worst, never flung away.
                    ASSERT_LT(std::fabs(p.x) + std::fabs(p.z), 12)
                        << "step " << i << " setting " << (&st - settings) << " motion " << motion;
                    // These bounds are in the object's own space, so they hold however far the
                    // object itself has been moved.
                    ASSERT_LT(std::fabs(p.y), 6) << "step " << i;
                }
            }
            scene->destroy(&cloth->object());
            steps(1);
        }
}

TEST_F(ClothTest, DisablingStopsItAndEnablingTakesItUpWhereTheObjectIsNow) {
    ClothSim* cloth = makeCloth();
    pinEdge(*cloth);
    steps(20);
    cloth->setEnabled(false);
    const std::vector<Vec3> frozen = cloth->particlePositions();
    cloth->transform().setPosition({50, 5, 0}); // moved while switched off
    steps(20);
    // Turning the component off freezes the particles relative to the object, so they follow its
    // move to x = 50 unchanged.
    EXPECT_EQ(cloth->particlePositions(), frozen);
    cloth->setEnabled(true);
    steps(1);
    // It swings on from where it hung; the move made while off does not fling it.
    float moved = 0;
    for (size_t i = 0; i < frozen.size(); ++i)
        moved = std::max(moved, Vec3::distance(frozen[i], cloth->particlePositions()[i]));
    EXPECT_GT(moved, 0);
    // The farthest a particle gets in one step at the speed limit, with a little slack for
    // rounding.
    EXPECT_LT(moved, ClothSim::kMaxSpeed * kStep + 1e-4f);
}

} // namespace
} // namespace sb::phystest
