/*
 * Breaks meshes into pieces and checks that nothing is lost or left open on the way. Each piece
 * has to be a closed surface, and the volumes of the pieces have to add up to that of the source.
 * The same seed must give the same pieces again, and pieces must stand being broken further. The
 * fixture supplies the sphere that most of this works on and captures the log.
 */
#include "engine/geometry/Shatter.h"

#include "TestMeshes.h"
#include "engine/core/Log.h"
#include "engine/geometry/MeshVolume.h"
#include "engine/geometry/Primitives.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

class ShatterTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEcho(false); }
    LogCapture log;
    // About 1,000 triangles, away from the origin so centroids mean something.
    MeshData sphere = makeUvSphere(0.5f, 21, 25, {3, -2, 5});
};

TEST_F(ShatterTest, FiveStepsGiveClosedPiecesThatFillTheSphere) {
    for (uint64_t seed : {1u, 2u, 77u}) {
        std::vector<MeshData> pieces = shatter(sphere, 5, seed);
        EXPECT_GE(pieces.size(), 3u) << "seed " << seed;
        // 32 is 2 to the power 5, the count if each step cut each piece in two.
        EXPECT_LE(pieces.size(), 32u);
        double total = 0;
        Vec3 moment{};
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(pieces[i].valid());
            EXPECT_EQ(test::closedMeshProblem(pieces[i]), "") << "seed " << seed << " piece " << i;
            VolumeProperties vp = volumeProperties(pieces[i]);
            EXPECT_GT(vp.volume, 0);
            total += vp.volume;
            // Weighting each centroid by its volume makes the sum, divided by the total volume,
            // the centroid of all pieces together.
            moment += vp.centroid * vp.volume;
        }
        EXPECT_NEAR(total, sphere.volume(), 0.01 * sphere.volume()) << "seed " << seed;
        // The pieces' centres of mass balance out at the sphere's.
        EXPECT_TRUE(Vec3::distance(moment / float(total), {3, -2, 5}) < 1e-3f);
    }
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ShatterTest, SameSeedSamePiecesOtherSeedOtherPieces) {
    auto a = shatter(sphere, 4, 42), b = shatter(sphere, 4, 42), c = shatter(sphere, 4, 43);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].positions, b[i].positions);
        EXPECT_EQ(a[i].subMeshes, b[i].subMeshes);
    }
    bool differs = a.size() != c.size();
    // Different piece counts already settle the matter and skip the loop, so c is not indexed past
    // its end.
    for (size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].positions != c[i].positions;
    EXPECT_TRUE(differs);
}

TEST_F(ShatterTest, CutFacesShareOneSubMeshAfterTheSource) {
    for (const MeshData& piece : shatter(sphere, 3, 5)) ASSERT_EQ(piece.subMeshes.size(), 2u);
    ShatterOptions options;
    // Index 0 is the sphere's own submesh, so the cut faces join it and no second one appears.
    options.capSubMesh = 0;
    for (const MeshData& piece : shatter(sphere, 3, 5, options)) ASSERT_EQ(piece.subMeshes.size(), 1u);
}

TEST_F(ShatterTest, PiecesCanBeBrokenAgain) {
    // A piece breaks once per crush, with more steps each time.
    std::vector<MeshData> pieces{makeBox({1, 1, 1})};
    uint64_t seed = 9;
    for (int steps : {3, 4}) {
        std::vector<MeshData> next;
        // The seed moves on for each piece, so no two breaks in this test share one.
        for (auto& piece : pieces)
            for (auto& p : shatter(piece, steps, seed++)) next.push_back(std::move(p));
        pieces = std::move(next);
    }
    double total = 0;
    for (auto& piece : pieces) {
        EXPECT_EQ(test::closedMeshProblem(piece), "");
        total += piece.volume();
    }
    EXPECT_GT(pieces.size(), 4u);
    // The unit box has volume 1, which has to survive both rounds of cutting.
    EXPECT_NEAR(total, 1.0, 1e-4);
}

TEST_F(ShatterTest, StepCountEdges) {
    // Zero steps is a valid request and returns the mesh unchanged without a log line. A negative
    // count also gives one piece, but with a warning.
    auto none = shatter(sphere, 0, 1);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].positions, sphere.positions);
    EXPECT_EQ(log.lines().size(), 0u);

    EXPECT_EQ(shatter(sphere, -3, 1).size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);

    EXPECT_TRUE(shatter(MeshData{}, 5, 1).empty());
}

} // namespace
} // namespace sb
