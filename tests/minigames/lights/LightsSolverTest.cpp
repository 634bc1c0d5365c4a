// The board arithmetic: which boards can be lit, with how few taps, and what
// stands in the way of the ones that cannot.
#include "minigames/lights/LightsSolver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace sb;

namespace {

LightsPuzzle puzzle(int switches, std::vector<LightsPuzzle::Bulb> bulbs) {
    LightsPuzzle p;
    p.switchCount = switches;
    p.bulbs = std::move(bulbs);
    return p;
}

bool allLit(const std::vector<bool>& s) {
    for (bool b : s)
        if (!b) return false;
    return true;
}

// Fewest taps by trying every subset of switches: the yardstick for the solver.
int bruteForceFewest(const LightsPuzzle& p) {
    int best = -1;
    for (uint32_t m = 0; m < (1u << p.switchCount); ++m) {
        std::vector<int> taps;
        for (int s = 0; s < p.switchCount; ++s)
            if (m & (1u << s)) taps.push_back(s);
        if (allLit(applyTaps(p, taps)) && (best < 0 || int(taps.size()) < best)) best = int(taps.size());
    }
    return best;
}

} // namespace

struct SolvableCase {
    std::string name;
    LightsPuzzle puzzle;
    std::vector<int> fewest; // the one fewest-taps answer
};

class LightsSolvable : public ::testing::TestWithParam<SolvableCase> {};

TEST_P(LightsSolvable, LightsEveryBulbWithTheFewestTaps) {
    const SolvableCase& c = GetParam();
    LightsSolution s = solveLights(c.puzzle);
    ASSERT_TRUE(s.solvable);
    EXPECT_TRUE(s.minimal);
    EXPECT_EQ(s.taps, c.fewest);
    EXPECT_TRUE(allLit(applyTaps(c.puzzle, s.taps)));
    EXPECT_TRUE(s.neverLit.empty());
    EXPECT_TRUE(s.conflict.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LightsSolvable,
    ::testing::Values(SolvableCase{"OneBulbOneSwitch", puzzle(1, {{false, {0}}}), {0}},
                      // Bulb 1 needs switch 1, which lights bulb 0 too: switch 0 must stay untouched.
                      SolvableCase{"SharedSwitchLightsBoth", puzzle(2, {{false, {0, 1}}, {false, {1}}}), {1}},
                      // A lit bulb wired to the only switch its dark neighbour needs must be relit by another.
                      SolvableCase{"LitBulbMustStayLit", puzzle(2, {{true, {0, 1}}, {false, {0}}}), {0, 1}},
                      // Switch 0 is listed twice by bulb 0: it does nothing to it, so switch 1 must light it.
                      SolvableCase{"TwiceListedSwitchCancels", puzzle(2, {{false, {0, 0, 1}}, {true, {0}}}), {1}},
                      // Three listings are one flip.
                      SolvableCase{"ThriceListedSwitchFlips", puzzle(1, {{false, {0, 0, 0}}}), {0}},
                      // Free choices: switch 2 can replace switches 0 and 1 together; the search finds it.
                      SolvableCase{"SearchesTheFreeSwitches", puzzle(3, {{false, {0, 2}}, {false, {1, 2}}}), {2}},
                      SolvableCase{"AlreadyLitNeedsNoTap", puzzle(2, {{true, {0}}, {true, {1}}}), {}}),
    [](const ::testing::TestParamInfo<SolvableCase>& i) { return i.param.name; });

TEST(LightsSolver, NamesTheBulbsThatCanNeverBeLit) {
    // Bulb 1 lists no switch, bulb 2 lists its only switch twice; bulb 3 is lit already.
    LightsPuzzle p = puzzle(2, {{false, {0}}, {false, {}}, {false, {1, 1}}, {true, {}}});
    LightsSolution s = solveLights(p);
    EXPECT_FALSE(s.solvable);
    EXPECT_EQ(s.neverLit, (std::vector<int>{1, 2}));
    EXPECT_FALSE(s.conflict.empty());
    EXPECT_TRUE(s.taps.empty());
}

TEST(LightsSolver, NamesBulbsThatCannotBeLitTogether) {
    // Each bulb alone can be lit, but bulbs 0 and 1 share their wiring while one
    // starts lit and the other dark; bulb 2 plays no part in the contradiction.
    LightsPuzzle p = puzzle(2, {{true, {0, 1}}, {false, {0, 1}}, {false, {1}}});
    LightsSolution s = solveLights(p);
    EXPECT_FALSE(s.solvable);
    EXPECT_TRUE(s.neverLit.empty());
    EXPECT_EQ(s.conflict, (std::vector<int>{0, 1}));
}

TEST(LightsSolver, ConflictMayTakeSeveralBulbsToShow) {
    // Wirings {0,1}, {1,2}, {0,2} add up to nothing; all three dark need three flips: odd.
    LightsPuzzle p = puzzle(3, {{false, {0, 1}}, {false, {1, 2}}, {false, {0, 2}}});
    LightsSolution s = solveLights(p);
    EXPECT_FALSE(s.solvable);
    EXPECT_EQ(s.conflict, (std::vector<int>{0, 1, 2}));
}

TEST(LightsSolver, SolvedAtStartIsReported) {
    EXPECT_TRUE(solveLights(puzzle(1, {{true, {0}}, {true, {0, 0}}})).solvedAtStart);
    EXPECT_FALSE(solveLights(puzzle(1, {{true, {0}}, {false, {0}}})).solvedAtStart);
}

TEST(LightsSolver, IgnoresSwitchIndicesOutOfRange) {
    LightsPuzzle p = puzzle(1, {{false, {0, 5, -1}}});
    LightsSolution s = solveLights(p);
    ASSERT_TRUE(s.solvable);
    EXPECT_EQ(s.taps, (std::vector<int>{0}));
    EXPECT_EQ(applyTaps(p, {5, -1}), (std::vector<bool>{false}));
}

TEST(LightsSolver, MatchesExhaustiveSearchOnGeneratedBoards) {
    // A fixed pseudo-random family of boards, some solvable, some not.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int solvable = 0, unsolvable = 0;
    for (int round = 0; round < 300; ++round) {
        int nS = 1 + int(next() % 7), nB = 1 + int(next() % 9);
        LightsPuzzle p;
        p.switchCount = nS;
        for (int b = 0; b < nB; ++b) {
            LightsPuzzle::Bulb bulb;
            bulb.isOn = next() % 3 == 0;
            int wires = 1 + int(next() % 3);
            for (int w = 0; w < wires; ++w) bulb.switches.push_back(int(next() % uint32_t(nS)));
            p.bulbs.push_back(bulb);
        }
        LightsSolution s = solveLights(p);
        int expected = bruteForceFewest(p);
        ASSERT_EQ(s.solvable, expected >= 0) << "round " << round;
        if (s.solvable) {
            ++solvable;
            EXPECT_EQ(int(s.taps.size()), expected) << "round " << round;
            EXPECT_TRUE(allLit(applyTaps(p, s.taps))) << "round " << round;
        } else {
            ++unsolvable;
            // The named conflict really is one: no taps light all of those bulbs together.
            LightsPuzzle sub;
            sub.switchCount = nS;
            for (int b : s.conflict) sub.bulbs.push_back(p.bulbs[size_t(b)]);
            ASSERT_FALSE(sub.bulbs.empty());
            EXPECT_LT(bruteForceFewest(sub), 0) << "round " << round;
        }
    }
    EXPECT_GT(solvable, 30);
    EXPECT_GT(unsolvable, 30);
}

TEST(LightsSolver, LargeSolutionSpaceStillGivesAValidSolution) {
    // 30 switches that no bulb needs plus one that lights the only bulb.
    LightsPuzzle p;
    p.switchCount = 31;
    p.bulbs.push_back({false, {30}});
    LightsSolution s = solveLights(p);
    ASSERT_TRUE(s.solvable);
    EXPECT_EQ(s.freeSwitches, 30);
    EXPECT_FALSE(s.minimal);
    EXPECT_TRUE(allLit(applyTaps(p, s.taps)));
}
