#include "engine/geometry/VertexWeld.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

// Pairs placed around grid-cell boundaries (cells are 2 x tolerance = 0.2 wide
// here), where a lookup that checks too few cells would miss a match.
struct WeldCase {
    const char* name;
    Vec3 a, b;
    bool same;
};

class VertexWeldPairs : public ::testing::TestWithParam<WeldCase> {};

TEST_P(VertexWeldPairs, MergeExactlyWithinTheTolerance) {
    VertexWeld weld(0.1f);
    uint32_t a = weld.add(GetParam().a);
    uint32_t b = weld.add(GetParam().b);
    EXPECT_EQ(a == b, GetParam().same);
    EXPECT_EQ(weld.position(a), GetParam().a); // the first one stays the representative
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VertexWeldPairs,
    ::testing::Values(WeldCase{"Identical", {1, 2, 3}, {1, 2, 3}, true},
                      WeldCase{"AcrossBoundaryX", {0.195f, 0, 0}, {0.205f, 0, 0}, true},
                      WeldCase{"AcrossBoundaryBelowZero", {-0.005f, 0.01f, 0}, {0.005f, -0.01f, 0}, true},
                      WeldCase{"DiagonalCorner", {0.19f, 0.19f, 0.19f}, {0.21f, 0.21f, 0.21f}, true},
                      WeldCase{"WithinOneCellOverTolerance", {0.01f, 0, 0}, {0.15f, 0, 0}, false},
                      WeldCase{"JustOutside", {0, 0, 0}, {0.0708f, 0.0708f, 0}, false},
                      WeldCase{"JustInside", {0, 0, 0}, {0.07f, 0.07f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VertexWeld, IdsCountUpAndPreferTheEarliestMatch) {
    VertexWeld weld(0.1f);
    EXPECT_EQ(weld.add({0, 0, 0}), 0u);
    EXPECT_EQ(weld.add({0.15f, 0, 0}), 1u);
    // Within reach of both: the earlier id wins.
    EXPECT_EQ(weld.add({0.08f, 0, 0}), 0u);
    EXPECT_EQ(weld.size(), 2u);
}

} // namespace
} // namespace sb
