#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Scene.h"
#include "engine/physics/ClothSim.h"

#include <cmath>

namespace sb::phystest {
namespace {

// A flat n × n grid of side `size` in the XZ plane at y = 0, facing up.
MeshData grid(int n, float size) {
    MeshData m;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            m.positions.push_back({size * float(x) / float(n - 1), 0, size * float(z) / float(n - 1)});
    std::vector<uint32_t> idx;
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            uint32_t a = uint32_t(z * n + x), b = a + 1, c = a + uint32_t(n), d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    m.subMeshes = {idx};
    return m;
}

class ClothTest : public PhysicsTest {
protected:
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
        for (size_t i = 0; i < c.size(); ++i)
            if (cloth.particlePositions()[i].x == 0) c[i].maxDistance = 0;
        cloth.setCoefficients(c);
    }
};

TEST_F(ClothTest, PinnedParticlesStayPutWhileFreeOnesFall) {
    ClothSim* cloth = makeCloth();
    cloth->damping = 0.05f; // settles the swing
    const std::vector<Vec3> start = cloth->particlePositions();
    pinEdge(*cloth);
    seconds(2);
    const auto& now = cloth->particlePositions();
    ASSERT_EQ(now.size(), start.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (start[i].x == 0) {
            EXPECT_EQ(now[i], start[i]) << "pinned " << i;
        } else {
            EXPECT_LT(now[i].y, start[i].y - 0.05f) << "free " << i;
            EXPECT_TRUE(now[i].isFinite());
        }
    }
    // Hanging from its edge, the far side ends up well below and about one cloth length away.
    float farY = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (start[i].x == 2) farY = std::min(farY, now[i].y);
    EXPECT_LT(farY, -1.5f);
    for (size_t i = 0; i < now.size(); ++i) EXPECT_LT(Vec3::distance(now[i], {0, 0, start[i].z}), 2.2f);
}

TEST_F(ClothTest, CoefficientsTakeEffectOnlyWhenWrittenBack) {
    ClothSim* cloth = makeCloth();
    auto copy = cloth->coefficients();
    ASSERT_EQ(copy.size(), size_t(cloth->particleCount()));
    for (auto& c : copy) c.maxDistance = 0;
    steps(10);
    EXPECT_LT(cloth->particlePositions()[5].y, 0); // the copy alone changed nothing

    cloth->setCoefficients(copy);
    steps(1);
    for (int i = 0; i < cloth->particleCount(); ++i) EXPECT_EQ(cloth->particlePositions()[size_t(i)].y, 0);

    log.clear();
    copy.pop_back();
    cloth->setCoefficients(copy);
    copy.push_back({-1, 0});
    cloth->setCoefficients(copy);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Cloth\""), 2);
    EXPECT_EQ(cloth->coefficients()[0].maxDistance, 0);
    EXPECT_EQ(cloth->coefficients().back().maxDistance, 0);
}

TEST_F(ClothTest, MaxDistanceAndBackstopBoundEachParticle) {
    ClothSim* cloth = makeCloth();
    auto c = cloth->coefficients();
    for (auto& r : c) r.maxDistance = 0.3f;
    c[7].collisionSphereDistance = 0.1f; // may not sink more than 0.1 below its place
    cloth->setCoefficients(c);
    seconds(2);
    const auto& now = cloth->particlePositions();
    const std::vector<Vec3> rest = grid(6, 2).positions;
    for (size_t i = 0; i < now.size(); ++i) EXPECT_LE(Vec3::distance(now[i], rest[i]), 0.3f + 1e-4f) << i;
    EXPECT_NEAR(now[7].y, -0.1f, 1e-3f);
    EXPECT_LT(now.back().y, -0.25f);
}

TEST_F(ClothTest, SeamVerticesShareOneParticle) {
    // Two triangles split along a seam: four corners, six vertices.
    MeshData m;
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
    cloth->vertexPositions(perVertex);
    ASSERT_EQ(perVertex.size(), 6u);
    EXPECT_EQ(perVertex[1], perVertex[3]);
    EXPECT_EQ(perVertex[2], perVertex[5]);
    EXPECT_EQ(perVertex[0], (Vec3{0, 0, 0}));
    EXPECT_LT(perVertex[4].y, -0.2f);
}

TEST_F(ClothTest, TheObjectsOwnMotionMovesTheClothByTheVelocityScale) {
    engine.physics().gravity = {};
    for (float scale : {0.0f, 1.0f}) {
        ClothSim* cloth = makeCloth();
        cloth->worldVelocityScale = scale;
        cloth->worldAccelerationScale = 0;
        pinEdge(*cloth);
        const std::vector<Vec3> start = cloth->particlePositions();
        for (int i = 0; i < 20; ++i) {
            cloth->transform().translate({0, 0.05f, 0}, true);
            steps(1);
        }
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

    Engine bare;
    Scene& s = bare.startEmptyScene();
    auto* lone = s.createObject("Lone")->addComponent<ClothSim>();
    lone->setMesh(grid(3, 1));
    for (int i = 0; i < 10; ++i) bare.frame(kStep);
    EXPECT_EQ(lone->particlePositions(), grid(3, 1).positions);
}

} // namespace
} // namespace sb::phystest
