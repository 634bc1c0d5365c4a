/*
 * Checks the generated basic shapes and the holder component that shows a mesh. The shape tests
 * compare bounds, normals, winding and volume with a table of expected values. The others follow
 * identity and version numbers: a built-in mesh is one shared instance with a fixed version, while
 * a holder must report a new version whenever its content changes. Editing through a holder must
 * work on a copy, since the built-in instance is shared by everyone who asks for it.
 */
#include "RenderTestSupport.h"

#include <cmath>

using namespace sb;

namespace {

// What a generated mesh is measured against: its exact bounds, and the volume of the ideal solid,
// which serves as an upper limit.
struct Expected {
    BuiltinMesh kind;
    const char* name;
    Vec3 min, max;
    float volume; // 0 for the open ones
};

// The capsule is 2 high with radius 0.5, so it is a cylinder of height 1 plus one whole sphere:
// 0.785 + 0.524 = 1.309. The cylinder keeps its full height of 2 and holds 1.571.
const Expected kMeshes[] = {
    {BuiltinMesh::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
    // Round shapes are made of 32 sides, so they hold a little less than the true solid.
    {BuiltinMesh::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 4.0f / 3 * kPi * 0.125f},
    {BuiltinMesh::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f + 4.0f / 3 * kPi * 0.125f},
    {BuiltinMesh::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, kPi * 0.25f * 2},
    {BuiltinMesh::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, 0},
    {BuiltinMesh::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0},
};

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(BuiltinMeshes, EachIsWoundClockwiseFromOutsideWithItsSizeAndNormals) {
    for (const Expected& e : kMeshes) {
        // Adds the shape's name to any failure below, since all shapes run through the same lines.
        SCOPED_TRACE(e.name);
        MeshData m = makeBuiltinMesh(e.kind);
        ASSERT_TRUE(m.valid());
        ASSERT_EQ(m.subMeshes.size(), 1u);
        EXPECT_GT(m.triangleCount(), 0u);
        // Normals and texture coordinates run parallel to the positions, one per vertex; the loop
        // below depends on this when it uses one index for both arrays.
        EXPECT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        Vec3 lo, hi;
        m.bounds(lo, hi);
        expectNear(lo, e.min, 1e-4f);
        expectNear(hi, e.max, 1e-4f);
        // Every triangle faces the way its vertices' normals point: cross(b - a, c - a)
        // is the outward side in our left-handed world.
        const auto& idx = m.subMeshes[0];
        int wrong = 0;
        for (size_t i = 0; i < idx.size(); i += 3) {
            const Vec3 a = m.positions[idx[i]], b = m.positions[idx[i + 1]], c = m.positions[idx[i + 2]];
            // Only the sign of the dot product matters, so the sum of the three normals needs no
            // normalizing.
            const Vec3 n = m.normals[idx[i]] + m.normals[idx[i + 1]] + m.normals[idx[i + 2]];
            // A triangle without area has a zero cross product and is counted as wrong too,
            // because of the <= comparison.
            if (Vec3::dot(Vec3::cross(b - a, c - a), n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        for (const Vec3& n : m.normals) EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
        if (e.volume > 0) {
            // Flat sides cut inside the round surface, so up to 3 percent may be missing: a sphere
            // of 0.5236 must reach at least 0.508. The upper limit leaves room for rounding only.
            EXPECT_GT(m.volume(), e.volume * 0.97f);
            EXPECT_LE(m.volume(), e.volume * 1.0001f);
        }
    }
}

TEST(BuiltinMeshes, FlatOnesFaceUpAndTowardsACameraLookingAlongZ) {
    const MeshData plane = makeBuiltinMesh(BuiltinMesh::Plane);
    const MeshData quad = makeBuiltinMesh(BuiltinMesh::Quad);
    for (const Vec3& n : plane.normals) expectNear(n, {0, 1, 0}, 1e-6f);
    // The quad's normals point along -Z, towards a viewer placed at negative Z who looks along +Z.
    for (const Vec3& n : quad.normals) expectNear(n, {0, 0, -1}, 1e-6f);
    EXPECT_EQ(plane.triangleCount(), 200u);
    EXPECT_EQ(quad.triangleCount(), 2u);
    EXPECT_TRUE(makeBuiltinMesh(BuiltinMesh::None).positions.empty());
}

TEST(BuiltinMeshes, SharedInstancesAndVersionsStayForTheRun) {
    EXPECT_EQ(builtinMesh(BuiltinMesh::None), nullptr);
    EXPECT_EQ(builtinMeshVersion(BuiltinMesh::None), 0u);
    // Compared by address below: the same pointer on a second request means one shared instance,
    // not a fresh copy per call.
    const MeshData* box = builtinMesh(BuiltinMesh::Box).get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(builtinMesh(BuiltinMesh::Box).get(), box);
    EXPECT_NE(builtinMesh(BuiltinMesh::Sphere).get(), box);
    EXPECT_EQ(builtinMeshVersion(BuiltinMesh::Box), builtinMeshVersion(BuiltinMesh::Box));
    EXPECT_NE(builtinMeshVersion(BuiltinMesh::Box), builtinMeshVersion(BuiltinMesh::Sphere));
    // Fresh versions must differ from each other and from those of the built-in meshes, so that
    // equal versions can stand for equal content.
    const uint32_t a = newMeshVersion(), b = newMeshVersion();
    EXPECT_NE(a, b);
    EXPECT_NE(a, builtinMeshVersion(BuiltinMesh::Box));
}

class MeshHolder : public sbtest::RenderWorld {};

TEST_F(MeshHolder, EveryChangeGivesANewVersionAndEditsNeverReachTheBuiltInMesh) {
    auto* filter = scene->createObject("Holder")->addComponent<MeshFilterRef>();
    // Without a mesh the pointer is null and the version is 0, the same pair that
    // BuiltinMesh::None gives.
    EXPECT_EQ(filter->meshData(), nullptr);
    EXPECT_EQ(filter->version(), 0u);

    // Scene data names a built-in mesh through the field; it shows on the next read.
    filter->builtin = BuiltinMesh::Sphere;
    EXPECT_EQ(filter->meshData(), builtinMesh(BuiltinMesh::Sphere).get());
    EXPECT_EQ(filter->version(), builtinMeshVersion(BuiltinMesh::Sphere));

    // Editing copies it first; the shared sphere stays as it was.
    const size_t sphereVertices = builtinMesh(BuiltinMesh::Sphere)->positions.size();
    // The reference points into the holder's own storage. It stays usable after setMesh below,
    // which copies into that same storage.
    MeshData& own = filter->editMesh();
    own.positions.push_back({9, 9, 9});
    const uint32_t edited = filter->version();
    EXPECT_NE(edited, builtinMeshVersion(BuiltinMesh::Sphere));
    EXPECT_EQ(filter->meshData(), &own);
    // The field is cleared by the edit; if it still named the sphere, the next read would have two
    // sources to choose from.
    EXPECT_EQ(filter->builtin, BuiltinMesh::None);
    EXPECT_EQ(builtinMesh(BuiltinMesh::Sphere)->positions.size(), sphereVertices);

    // The holder's own storage is reused by later copies, each a new version.
    MeshData quad = makeBuiltinMesh(BuiltinMesh::Quad);
    filter->setMesh(quad);
    EXPECT_EQ(filter->meshData(), &own);
    EXPECT_EQ(own.positions.size(), 4u);
    const uint32_t set = filter->version();
    EXPECT_NE(set, edited);
    // No data changes here. The holder cannot see writes made through a reference it gave out, so
    // this call is the way to announce them.
    filter->markChanged();
    EXPECT_NE(filter->version(), set);

    // A shared mesh is shown as it is; marking it changed renews the version.
    auto shared = std::make_shared<MeshData>(makeBuiltinMesh(BuiltinMesh::Box));
    filter->shareMesh(shared);
    // The address is the caller's own object, so sharing makes no copy, unlike setMesh.
    EXPECT_EQ(filter->meshData(), shared.get());
    const uint32_t sharedVersion = filter->version();
    filter->markChanged();
    EXPECT_NE(filter->version(), sharedVersion);

    filter->setBuiltin(BuiltinMesh::None);
    EXPECT_EQ(filter->meshData(), nullptr);
    EXPECT_EQ(filter->version(), 0u);
}
