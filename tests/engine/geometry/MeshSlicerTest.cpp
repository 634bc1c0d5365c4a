/*
 * Cuts boxes, frames and spheres with a plane and checks both halves: each must be closed by a
 * cap, lie on its own side, and together they must keep the volume of the whole. The half that the
 * normal points into is called above. Further tests cover planes that miss or only touch the mesh,
 * sections with holes or several parts, and vertex attributes on cut edges. An open mesh still
 * gets cut but logs a warning, while unusable input gives two empty meshes and one error. The
 * fixtures capture the log, so these counts belong to a single test.
 */
#include "engine/geometry/MeshSlicer.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"
#include "engine/geometry/Extrude.h"
#include "engine/geometry/Primitives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sb {
namespace {

class MeshSlicerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
};

// Every vertex of a side lies on its side of the plane.
void expectOnSide(const MeshData& mesh, Vec3 n, Vec3 point, float sign) {
    // The cases use normals of other lengths, such as (0, 0, -2); normalizing makes the tolerance
    // a real distance. Sign is 1 for the half above and -1 for the one below.
    n = n.normalized();
    for (Vec3 p : mesh.positions) EXPECT_GE(sign * Vec3::dot(p - point, n), -1e-5f);
}

struct CubeCut {
    const char* name;
    Vec3 normal, point;
    float aboveVolume; // < 0: not known in closed form, only the sum is checked
};

class CubeCuts : public MeshSlicerTest, public ::testing::WithParamInterface<CubeCut> {};

TEST_P(CubeCuts, GiveTwoClosedHalvesThatAddUp) {
    const CubeCut& c = GetParam();
    MeshData cube = makeBox({1, 1, 1});
    SliceResult r = slicePlane(cube, c.normal, c.point);
    ASSERT_TRUE(r.above.valid());
    ASSERT_TRUE(r.below.valid());
    EXPECT_EQ(test::closedMeshProblem(r.above), "");
    EXPECT_EQ(test::closedMeshProblem(r.below), "");
    // Holds for any plane, so it also checks the oblique cut, which has no volume of its own to
    // compare with.
    EXPECT_NEAR(r.above.volume() + r.below.volume(), 1.0f, 1e-5);
    EXPECT_GT(r.above.volume(), 0);
    EXPECT_GT(r.below.volume(), 0);
    if (c.aboveVolume >= 0) {
        EXPECT_NEAR(r.above.volume(), c.aboveVolume, 1e-5);
    }
    expectOnSide(r.above, c.normal, c.point, 1);
    expectOnSide(r.below, c.normal, c.point, -1);
    // An ordinary cut must log nothing at all, not even a warning.
    EXPECT_EQ(log.lines().size(), 0u);
}

// The box spans -0.5 to 0.5 on each axis. "Quarter" has its normal along -Z at z = 0.25, so above
// reaches from -0.5 to 0.25 and holds 0.75. In "ThroughThreeCorners" the plane cuts off a corner
// with three edges of length 1, which gives 1/6.
INSTANTIATE_TEST_SUITE_P(Planes, CubeCuts,
                         ::testing::Values(CubeCut{"Middle", {0, 1, 0}, {0, 0, 0}, 0.5f},
                                           CubeCut{"Quarter", {0, 0, -2}, {0, 0, 0.25f}, 0.75f},
                                           CubeCut{"Oblique", {1, 2, 3}, {0.1f, -0.2f, 0.05f}, -1},
                                           // Through two vertical edges; the top face's diagonal lies in
                                           // the plane, so the cut runs along existing edges.
                                           CubeCut{"AlongFaceDiagonal", {1, 1, 0}, {0, 0, 0}, 0.5f},
                                           CubeCut{"AcrossFaceDiagonal", {1, -1, 0}, {0, 0, 0}, 0.5f},
                                           // Off a corner: a tetrahedron of volume 1/48.
                                           CubeCut{"Corner", {1, 1, 1}, {0.5f, 0.5f, 0}, 1.0f / 48},
                                           // Through three corners: every cut edge ends on a vertex.
                                           CubeCut{"ThroughThreeCorners", {1, 1, 1}, {0.5f, 0.5f, -0.5f}, 1.0f / 6}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OneSideCase {
    const char* name;
    Vec3 normal, point;
    bool wholeAbove;
};

class OneSide : public MeshSlicerTest, public ::testing::WithParamInterface<OneSideCase> {};

// Vertices lying exactly on the plane must not create a cap or a second, flat half. The box goes
// to the side its volume is on: with the plane on the top face and the normal up it is below, and
// turning the normal round makes it above.
TEST_P(OneSide, PlaneOnAFaceOrPastTheMeshKeepsItWhole) {
    const OneSideCase& c = GetParam();
    SliceResult r = slicePlane(makeBox({1, 1, 1}), c.normal, c.point);
    const MeshData& whole = c.wholeAbove ? r.above : r.below;
    const MeshData& empty = c.wholeAbove ? r.below : r.above;
    EXPECT_EQ(empty.triangleCount(), 0u);
    // The empty side must not even carry an empty submesh for a cap.
    EXPECT_TRUE(empty.subMeshes.empty());
    // Still the box's own 12 triangles, so no face was split.
    EXPECT_EQ(whole.triangleCount(), 12u);
    EXPECT_EQ(test::closedMeshProblem(whole), "");
    EXPECT_NEAR(whole.volume(), 1.0f, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Planes, OneSide,
                         ::testing::Values(OneSideCase{"TopFaceUp", {0, 1, 0}, {0, 0.5f, 0}, false},
                                           OneSideCase{"TopFaceDown", {0, -1, 0}, {0, 0.5f, 0}, true},
                                           OneSideCase{"Beyond", {1, 0, 0}, {3, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeshSlicerTest, RingSectionIsCappedWithItsHole) {
    // A square frame: cutting across its thickness gives a section with a hole.
    MeshData frame = extrudePaths({test::square({0, 0}, 5), test::square({1, 1}, 2)}, 0, 2);
    SliceResult r = slicePlane(frame, {0, 0, 1}, {0, 0, 1});
    for (const MeshData* half : {&r.above, &r.below}) {
        EXPECT_EQ(test::closedMeshProblem(*half), "");
        // The plane halves the depth of 2, so each half is the frame's area of 100 - 16 = 84 times
        // 1.
        EXPECT_NEAR(half->volume(), 84.0f, 1e-3);
        // The cap lies in z = 1 and leaves the frame's hole open.
        MeshData cap;
        cap.positions = half->positions;
        // By default the cap is appended as the last submesh, so taking that one alone separates
        // it from the walls.
        cap.subMeshes = {half->subMeshes.back()};
        // The hole spans -1 to 3 on both axes: (1, 1) is its centre, and (-4, -4) is in the solid
        // part.
        EXPECT_EQ(test::trianglesCovering(cap, {1, 1}), 0);
        EXPECT_GT(test::trianglesCovering(cap, {-4, -4}), 0);
        for (uint32_t i : cap.subMeshes[0]) EXPECT_FLOAT_EQ(cap.positions[i].z, 1.0f);
    }
}

TEST_F(MeshSlicerTest, SectionInTwoPartsIsCappedTwice) {
    // Cutting the frame through its hole leaves two U shapes, each side's section
    // being two separate rectangles.
    MeshData frame = extrudePaths({test::square({0, 0}, 5), test::square({1, 1}, 2)}, 0, 2);
    SliceResult r = slicePlane(frame, {1, 0, 0}, {1, 0, 0});
    EXPECT_EQ(test::closedMeshProblem(r.above), "");
    EXPECT_EQ(test::closedMeshProblem(r.below), "");
    // Right of x = 1: 4 x 10 minus the hole's 2 x 4 half.
    EXPECT_NEAR(r.above.volume(), (40.0f - 8.0f) * 2, 1e-3);
    // Left of x = 1: 6 x 10 minus the other 2 x 4 half of the hole. The two halves add up to 64 +
    // 104 = 168, the whole frame.
    EXPECT_NEAR(r.below.volume(), (60.0f - 8.0f) * 2, 1e-3);
}

TEST_F(MeshSlicerTest, AttributesAreInterpolatedAndCapsGetTheirOwnSubMesh) {
    MeshData sphere = makeUvSphere(1, 8, 12);
    // Attributes that are linear in position must stay so on cut vertices.
    for (size_t i = 0; i < sphere.positions.size(); ++i) {
        Vec3 p = sphere.positions[i];
        // The uv copies x and y and red copies z, so the right value for a new vertex can be read
        // from its own position.
        sphere.uvs[i] = {p.x, p.y};
        sphere.colors.push_back(ColorRgba{p.z, 0, 0, 1});
    }
    Vec3 n = Vec3{0.3f, 1, -0.2f}.normalized();
    SliceOptions options;
    options.capColor = ColorRgba{0, 1, 0, 1};
    SliceResult r = slicePlane(sphere, n, {0.1f, 0.2f, 0}, options);
    // A cap faces out of its half, so the half above has its cap facing against n and the half
    // below along n.
    for (auto [half, facing] : {std::pair{&r.above, -n}, std::pair{&r.below, n}}) {
        ASSERT_TRUE(half->valid());
        ASSERT_EQ(half->subMeshes.size(), 2u);
        EXPECT_GT(half->subMeshes[1].size(), 0u);
        // Submesh 0 holds the original surface and submesh 1 the cap. The linear attributes are
        // checked on the surface only, because cap vertices have the plane's normal and the cap
        // colour instead.
        for (uint32_t i : half->subMeshes[0]) {
            EXPECT_NEAR(half->uvs[i].x, half->positions[i].x, 1e-5);
            EXPECT_NEAR(half->uvs[i].y, half->positions[i].y, 1e-5);
            EXPECT_NEAR(half->colors[i].r, half->positions[i].z, 1e-5);
        }
        for (uint32_t i : half->subMeshes[1]) {
            EXPECT_TRUE(Vec3::approx(half->normals[i], facing));
            EXPECT_EQ(half->colors[i], options.capColor);
        }
    }
    // Naming an existing submesh puts the cap's triangles there instead of in a new one, and the
    // half must still be closed.
    options.capSubMesh = 0;
    SliceResult shared = slicePlane(sphere, n, {0.1f, 0.2f, 0}, options);
    EXPECT_EQ(shared.above.subMeshes.size(), 1u);
    EXPECT_EQ(test::closedMeshProblem(shared.above), "");
}

TEST_F(MeshSlicerTest, OpenMeshIsCutWithoutACapAndOneWarning) {
    MeshData box = makeBox({1, 1, 1});
    // 30 of the 36 indices remain. The plane below crosses only the faces at y and z = -0.5 and
    // 0.5, so the dropped face has to be one of those for the section to stay open.
    box.subMeshes[0].resize(30); // drop the last face
    SliceResult r = slicePlane(box, {1, 0.2f, 0.1f}, {0, 0, 0});
    EXPECT_GT(r.above.triangleCount(), 0u);
    EXPECT_GT(r.below.triangleCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

// The defaults let a case name just the input it spoils; each case has one reason to be refused,
// which matches the single error expected.
struct BadSliceCase {
    const char* name;
    Vec3 normal, point;
    bool breakMesh = false;
    SliceOptions options = {};
};

class BadSlice : public MeshSlicerTest, public ::testing::WithParamInterface<BadSliceCase> {};

TEST_P(BadSlice, GivesTwoEmptyMeshesAndOneError) {
    MeshData box = makeBox({1, 1, 1});
    // 999 is past the last vertex, and a 37th index also leaves an incomplete triangle.
    if (GetParam().breakMesh) box.subMeshes[0].push_back(999);
    SliceResult r = slicePlane(box, GetParam().normal, GetParam().point, GetParam().options);
    // A sum of 0 means that neither side has a vertex, so no partial result is handed out.
    EXPECT_EQ(r.above.positions.size() + r.below.positions.size(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

// 1000 lies far beyond the box's single submesh, so the cap has nowhere to go.
INSTANTIATE_TEST_SUITE_P(Cases, BadSlice,
                         ::testing::Values(BadSliceCase{"ZeroNormal", {0, 0, 0}, {0, 0, 0}, false},
                                           BadSliceCase{"NaNNormal", {NAN, 1, 0}, {0, 0, 0}, false},
                                           BadSliceCase{"InfinitePoint", {0, 1, 0}, {0, INFINITY, 0}, false},
                                           BadSliceCase{"BrokenMesh", {0, 1, 0}, {0, 0, 0}, true},
                                           BadSliceCase{"NaNTolerance", {0, 1, 0}, {0, 0, 0}, false, {-1, {}, NAN}},
                                           BadSliceCase{"CapSubMeshTooFar", {0, 1, 0}, {0, 0, 0}, false, {1000}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sb
