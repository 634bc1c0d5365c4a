// The cloth view: the mesh holder shows the cloth's particles as they move.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/physics/ClothSim.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ClothView.h"

using namespace sb;

namespace sbtest {
namespace {

// Adds a physics world to the render fixture. The base is set up first because its engine must be
// ready to take the system, and on the way down the system is removed before the base is torn
// down.
class ClothViewTest : public RenderWorld {
protected:
    void SetUp() override {
        RenderWorld::SetUp();
        engine.addSystem(&physics);
        camera({0, 0, -10});
    }
    void TearDown() override {
        engine.removeSystem(&physics);
        RenderWorld::TearDown();
    }
    PhysicsWorld physics{engine};
};

TEST_F(ClothViewTest, TheShownMeshFollowsTheParticles) {
    SceneObject* flag = meshObject("Flag", BuiltinMesh::None, {0, 0, 0});
    // The object stays inactive while its components are added, so cloth and view are both present
    // when it is activated.
    flag->setActive(false);
    auto* cloth = flag->addComponent<ClothSim>();
    flag->addComponent<ClothView>();
    flag->setActive(true);
    cloth->setMesh(makeClothMesh(ClothShape::Sheet, {1, 1, 0}, 4, 4));
    // This is a copy; the change takes effect only once it is handed back through setCoefficients.
    auto c = cloth->coefficients();
    c[15].maxDistance = 0; // one top corner: the sheet swings down from it
    cloth->setCoefficients(c);

    uint32_t lastVersion = 0;
    for (int f = 0; f < 30; ++f) {
        frame();
        const MeshData* shown = flag->getComponent<MeshFilterRef>()->meshData();
        ASSERT_TRUE(shown);
        std::vector<Vec3> expected;
        cloth->vertexPositions(expected);
        // Exact equality, not closeness: the view has to pass the positions on unchanged.
        ASSERT_EQ(shown->positions, expected);
        ASSERT_EQ(shown->subMeshes, cloth->mesh().subMeshes);
        uint32_t version = flag->getComponent<MeshFilterRef>()->version();
        EXPECT_NE(version, lastVersion) << "drawn again every frame";
        lastVersion = version;
    }
    // Proves that the cloth really moved, since a frozen sheet would satisfy the comparisons above
    // as well.
    EXPECT_GT(Vec3::distance(cloth->particlePositions().front(), cloth->mesh().positions.front()), 0.1f);
    ASSERT_EQ(drawn().meshes.size(), 1u);
    // The drawing refers to the holder's mesh itself, not to a copy of it.
    EXPECT_EQ(drawn().meshes[0].mesh, flag->getComponent<MeshFilterRef>()->meshData());
}

TEST_F(ClothViewTest, WithoutAClothItLogsOnceAndShowsNothing) {
    SceneObject* o = meshObject("Bare", BuiltinMesh::None, {0, 0, 0});
    o->addComponent<ClothView>();
    LogCapture log;
    // Several frames are needed to show that the error is logged once and not on every update.
    for (int f = 0; f < 5; ++f) frame();
    EXPECT_EQ(log.count(LogLevel::Error, "ClothView"), 1);
    EXPECT_EQ(o->getComponent<MeshFilterRef>()->meshData(), nullptr);
}

} // namespace
} // namespace sbtest
