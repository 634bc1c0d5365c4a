/*
 * Drives NavWorld directly, without an engine or scene. The fixture builds a floor with a wall
 * across it, then a test adds agents, gives them destinations and advances time in fixed 0.02 s
 * steps. The order matters: a mesh has to be built before a destination is accepted, and a step
 * has to run before the route can be measured. Motion is read back through position, nextPosition,
 * velocity and remainingDistance, while the log capture shows whether a refusal was reported, and
 * how often. Tests that need another floor, a tiny capacity or a repeatable run build their own
 * worlds.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"
#include "tests/engine/nav/NavTestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sb {
namespace {

constexpr float kStep = 0.02f; // the physics step the engine drives the world with

// Height is left out because an agent's y comes from the mesh, which may lie slightly off the true
// ground; the warp test allows 0.15 for that.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Both comparisons are strict, so a point exactly on a face, such as (4, 0, 0), counts as outside.
// Height is ignored.
bool insideWall(Vec3 p) { return std::abs(p.x) < navtest::kWallHalfX && std::abs(p.z) < navtest::kWallHalfZ; }

class NavWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // having a mesh.
        ASSERT_TRUE(world.build(navtest::groundWithWall()));
        // Drops anything the build logged, so that the exact counts in the tests cover their own
        // messages.
        log.clear();
    }
    void TearDown() override { Log::setEcho(true); }

    // Steps until `done` holds or `seconds` run out; true if it held.
    template <class Done>
    bool stepUntil(float seconds, Done done) {
        // The division is truncated to whole steps: 0.5 s gives 25. The condition is tested after
        // a step, so one that already holds still costs a step, and a time shorter than one step
        // returns false without moving anything.
        for (int i = 0; i < int(seconds / kStep); ++i) {
            world.step(kStep);
            if (done()) return true;
        }
        return false;
    }
    void stepFor(float seconds) {
        // A condition that never holds makes stepUntil use up its whole time; its false result
        // means nothing here.
        stepUntil(seconds, [] { return false; });
    }

    // Declared before the world, so it is constructed first and destroyed last, and outlives
    // anything the world might log.
    LogCapture log;
    NavWorld world;
};

TEST_F(NavWorldTest, AgentWalksAroundTheWallToItsDestination) {
    const Vec3 start{0, 0, -6}, goal{0, 0, 6};
    NavAgentId agent = world.addAgent(start);
    ASSERT_TRUE(world.onMesh(agent));
    ASSERT_TRUE(world.setDestination(agent, goal));
    // The goal is accepted at once but the route is still pending, which is why the remaining
    // distance is read after the step below.
    EXPECT_TRUE(world.pathPending(agent));

    world.step(kStep);
    EXPECT_TRUE(world.hasPath(agent));
    // The way round the wall is longer than the straight line through it.
    EXPECT_GT(world.remainingDistance(agent), Vec3::distance(start, goal) + 2.0f);

    // Start and goal both lie at x = 0, so the largest |x| on the way shows whether the agent
    // really went past the wall's end at x = 4.
    float widest = 0;
    bool arrived = stepUntil(20.0f, [&] {
        Vec3 p = world.position(agent);
        EXPECT_FALSE(insideWall(p)) << p.x << ", " << p.z;
        widest = std::max(widest, std::abs(p.x));
        return !world.hasPath(agent);
    });
    ASSERT_TRUE(arrived);
    EXPECT_GT(widest, navtest::kWallHalfX);
    EXPECT_LT(flatDistance(world.position(agent), goal), 0.1f);
    EXPECT_LT(world.remainingDistance(agent), 0.1f);
    EXPECT_FALSE(world.pathPending(agent));

    // Once there it stays there.
    const Vec3 rest = world.position(agent);
    stepFor(1.0f);
    EXPECT_EQ(world.position(agent), rest);
    EXPECT_EQ(world.velocity(agent), Vec3{});
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

TEST_F(NavWorldTest, SpeedAndAccelerationLimitTheMotion) {
    NavAgentSettings settings;
    settings.speed = 2.0f;
    settings.acceleration = 4.0f;
    NavAgentId agent = world.addAgent({-8, 0, 6}, settings);
    ASSERT_TRUE(world.setDestination(agent, {8, 0, 6}));
    world.step(kStep);
    world.step(kStep);
    // Two steps of acceleration from rest.
    EXPECT_LE(world.velocity(agent).length(), 2 * kStep * settings.acceleration + 1e-4f);
    float fastest = 0;
    // Reaching 2 units per second at 4 per second squared takes 0.5 s, or 25 steps. These 100
    // steps last 2 s, long enough to cruise at full speed and too short to finish the 16 units and
    // brake.
    for (int i = 0; i < 100; ++i) {
        world.step(kStep);
        fastest = std::max(fastest, world.velocity(agent).length());
    }
    EXPECT_NEAR(fastest, settings.speed, 0.05f);
    EXPECT_NEAR(world.desiredVelocity(agent).x, settings.speed, 0.05f);
}

TEST_F(NavWorldTest, WithPositionUpdatesOffTheCallerMovesTheObject) {
    NavAgentSettings settings;
    settings.updatePosition = false;
    const Vec3 start{-8, 0, 6}, goal{8, 0, 6};
    NavAgentId agent = world.addAgent(start, settings);
    ASSERT_TRUE(world.setDestination(agent, goal));

    // The lane at z = 6 runs clear of the wall, so the planned position should never move away
    // from the goal. The 50 steps make 1 s, in which it has to cover more than 1 of the 16 units.
    float lastGap = flatDistance(world.nextPosition(agent), goal);
    for (int i = 0; i < 50; ++i) {
        world.step(kStep);
        const float gap = flatDistance(world.nextPosition(agent), goal);
        EXPECT_LE(gap, lastGap);
        lastGap = gap;
        EXPECT_EQ(world.position(agent), start); // nobody wrote it back
    }
    EXPECT_LT(lastGap, flatDistance(start, goal) - 1.0f);

    // The caller moves its object halfway and reports it.
    const Vec3 half = Vec3::lerp(start, world.nextPosition(agent), 0.5f);
    // Reporting a position also pulls the plan back to it, but keeps the destination: the next
    // step plans onwards from here while the reported position stays put.
    world.setPosition(agent, half);
    EXPECT_EQ(world.position(agent), half);
    EXPECT_LT(flatDistance(world.nextPosition(agent), half), 1e-3f);
    world.step(kStep);
    EXPECT_EQ(world.position(agent), half);
    EXPECT_GT(world.nextPosition(agent).x, half.x);

    // Switching updates back on makes the agent move the object again.
    world.setUpdatePosition(agent, true);
    world.step(kStep);
    EXPECT_EQ(world.position(agent), world.nextPosition(agent));
    EXPECT_GT(world.position(agent).x, half.x);
}

TEST_F(NavWorldTest, WrittenBackPositionFollowsTheMeshNotThroughWalls) {
    NavAgentSettings settings;
    settings.updatePosition = false;
    NavAgentId agent = world.addAgent({0, 0, -3}, settings);
    // The planned position is moved along the mesh towards the reported point, so it stays on the
    // near side, below z = -1, instead of jumping to z = 3.
    world.setPosition(agent, {0, 0, 3}); // on the far side of the wall
    EXPECT_LT(world.nextPosition(agent).z, -navtest::kWallHalfZ);
}

// One destination that must be refused: the name labels a failing case in the test output, and the
// reason is text the single warning has to contain.
struct RefusedGoal {
    const char* name;
    Vec3 target;
    const char* reason;
};

TEST_F(NavWorldTest, RefusedDestinationsLogOnceAndKeepTheAgentStill) {
    const RefusedGoal cases[] = {
        {"top of the block", navtest::kBlockTop, "cannot be reached"},
        {"far off the course", {0, 0, 80}, "off the navigation mesh"},
        {"high above the ground", {0, 20, -6}, "off the navigation mesh"},
        {"not a point", {NAN, 0, 0}, "not a finite point"},
    };
    for (const RefusedGoal& c : cases) {
        SCOPED_TRACE(c.name);
        // A new agent for each case, removed at the end, so that no case inherits the goal or
        // motion of the one before.
        NavAgentId agent = world.addAgent({-6, 0, -6});
        // Already on its way somewhere valid, so refusing must also stop it.
        ASSERT_TRUE(world.setDestination(agent, {6, 0, -6}));
        stepFor(0.5f);
        ASSERT_GT(world.velocity(agent).length(), 0.5f);
        log.clear();

        EXPECT_FALSE(world.setDestination(agent, c.target));
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        EXPECT_EQ(log.count(LogLevel::Warning, c.reason), 1);
        // Taken right after the refusal with no step between, so the equality below demands a dead
        // stop: an agent that coasted while braking would fail it.
        const Vec3 held = world.position(agent);
        stepFor(1.0f);
        EXPECT_EQ(world.position(agent), held);
        EXPECT_EQ(world.velocity(agent), Vec3{});
        EXPECT_FALSE(world.hasPath(agent));
        EXPECT_FALSE(world.pathPending(agent));
        EXPECT_EQ(world.remainingDistance(agent), 0.0f);

        // Asking again for the same thing is not news.
        EXPECT_FALSE(world.setDestination(agent, c.target));
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        world.removeAgent(agent);
    }
}

TEST_F(NavWorldTest, RemainingDistanceCoversAWindingPathToItsEnd) {
    // Four walls, each open at alternate ends: the way through zigzags with
    // more corners than the agent steers by at once.
    NavGeometry winding;
    navtest::addGround(winding, 10.0f, 10.0f);
    // The walls are 16 wide and stand at z = -6, -2, 2 and 6. For i = 0 the wall spans x from -6
    // to 10 and leaves 4 units open on the -x side; for i = 1 it spans -10 to 6 and leaves the +x
    // side open.
    for (int i = 0; i < 4; ++i)
        winding.addBox(navtest::placedAt({i % 2 ? -2.0f : 2.0f, 0.5f, -6.0f + 4.0f * i}), {8.0f, 0.5f, 0.5f}, false);
    NavWorld maze;
    ASSERT_TRUE(maze.build(winding));
    const Vec3 start{0, 0, -9}, goal{0, 0, 9};
    NavAgentId agent = maze.addAgent(start);
    ASSERT_TRUE(maze.setDestination(agent, goal));
    maze.step(kStep);
    const float planned = maze.remainingDistance(agent);
    // Each of the five legs crosses most of the floor's width.
    EXPECT_GT(planned, Vec3::distance(start, goal) + 4 * 10.0f);

    float walked = 0;
    Vec3 last = maze.position(agent);
    // The limit of 60 s, or 3000 steps, keeps a stuck agent from looping forever; the hasPath
    // check after the loop then reports it.
    for (int i = 0; i < int(60.0f / kStep) && maze.hasPath(agent); ++i) {
        maze.step(kStep);
        // Summing the small moves measures the real length of the walk, bends included, which the
        // distance between start and goal would not show.
        walked += Vec3::distance(last, maze.position(agent));
        last = maze.position(agent);
        if (i % 100 == 0) {
            // What is left and what was walked always add up to about the plan.
            EXPECT_NEAR(walked + maze.remainingDistance(agent), planned, 0.05f * planned) << "step " << i;
        }
    }
    EXPECT_FALSE(maze.hasPath(agent));
    EXPECT_LT(flatDistance(maze.position(agent), goal), 0.1f);
    EXPECT_NEAR(walked, planned, 0.05f * planned);
}

TEST_F(NavWorldTest, StoppingDistanceEndsThePathEarly) {
    NavAgentSettings settings;
    settings.stoppingDistance = 3.0f;
    const Vec3 goal{8, 0, 6};
    NavAgentId agent = world.addAgent({-8, 0, 6}, settings);
    ASSERT_TRUE(world.setDestination(agent, goal));
    ASSERT_TRUE(stepUntil(20.0f, [&] { return !world.hasPath(agent); }));
    const float gap = flatDistance(world.position(agent), goal);
    EXPECT_LE(gap, 3.0f);
    EXPECT_GT(gap, 2.8f); // at most a step's travel inside the limit
    // The lane is straight, so the path left and the flat gap agree. The distance is still
    // reported after the path has ended.
    EXPECT_NEAR(world.remainingDistance(agent), gap, 0.05f);
}

TEST_F(NavWorldTest, WarpPlacesTheAgentAtOnceAndKeepsItsDestination) {
    NavAgentId agent = world.addAgent({-6, 0, -6});
    const Vec3 goal{6, 0, 6};
    ASSERT_TRUE(world.setDestination(agent, goal));
    stepFor(0.5f);

    ASSERT_TRUE(world.warp(agent, {6, 0.5f, -6}));
    // The asked height of 0.5 gives way to the mesh's own. The goal that was kept then leads along
    // x = 6, clear of the wall's end at x = 4.
    EXPECT_LT(flatDistance(world.position(agent), {6, 0, -6}), 1e-3f);
    EXPECT_NEAR(world.position(agent).y, 0.0f, 0.15f); // on the ground, not where asked
    EXPECT_EQ(world.velocity(agent), Vec3{});
    ASSERT_TRUE(stepUntil(20.0f, [&] { return !world.hasPath(agent); }));
    EXPECT_LT(flatDistance(world.position(agent), goal), 0.1f);

    // A warp off the mesh leaves the agent there, unable to move.
    log.clear();
    EXPECT_FALSE(world.warp(agent, {40, 0, 40}));
    EXPECT_FALSE(world.onMesh(agent));
    EXPECT_EQ(log.count(LogLevel::Warning, "off the navigation mesh"), 1);
    EXPECT_FALSE(world.setDestination(agent, goal));
    stepFor(0.2f);
    // A false result from warp does not mean that the old place was kept: the agent now stands
    // exactly where it was sent.
    EXPECT_EQ(world.position(agent), (Vec3{40, 0, 40}));
}

TEST_F(NavWorldTest, DisabledAgentStaysAndDropsItsPath) {
    NavAgentId agent = world.addAgent({-6, 0, -6});
    ASSERT_TRUE(world.setDestination(agent, {6, 0, -6}));
    stepFor(0.5f);
    world.setEnabled(agent, false);
    EXPECT_FALSE(world.enabled(agent));
    EXPECT_FALSE(world.hasPath(agent));
    const Vec3 held = world.position(agent);
    // Shows that the agent was under way, so standing still afterwards is due to the disabling and
    // not to a path that never started.
    EXPECT_GT(held.x, -6.0f);
    stepFor(1.0f);
    EXPECT_EQ(world.position(agent), held);
    EXPECT_FALSE(world.setDestination(agent, {6, 0, -6}));
    EXPECT_EQ(log.count(LogLevel::Warning, "disabled agent"), 1);

    // Back on, it picks up from where it was.
    world.setEnabled(agent, true);
    EXPECT_LT(flatDistance(world.position(agent), held), 1e-3f);
    // The goal has to be given again, since disabling dropped the old one.
    ASSERT_TRUE(world.setDestination(agent, {6, 0, -6}));
    stepFor(0.5f);
    EXPECT_GT(world.position(agent).x, held.x + 0.5f);
}

TEST_F(NavWorldTest, RemovedAgentIsGoneAndOthersCarryOn) {
    NavAgentId leaving = world.addAgent({-6, 0, -6});
    NavAgentId staying = world.addAgent({-6, 0, 6});
    ASSERT_TRUE(world.setDestination(leaving, {6, 0, -6}));
    ASSERT_TRUE(world.setDestination(staying, {6, 0, 6}));
    stepFor(0.5f);

    EXPECT_TRUE(world.removeAgent(leaving));
    EXPECT_FALSE(world.contains(leaving));
    EXPECT_FALSE(world.removeAgent(leaving));
    EXPECT_EQ(world.agentCount(), 1);
    // A removed id reads as the origin with no path, just as an idle agent standing there would;
    // contains is what tells the two apart.
    EXPECT_EQ(world.position(leaving), Vec3{});
    EXPECT_FALSE(world.hasPath(leaving));
    EXPECT_FALSE(world.setDestination(leaving, {0, 0, 6}));
    world.setPosition(leaving, {1, 0, 1}); // ignored, not a crash

    ASSERT_TRUE(stepUntil(20.0f, [&] { return !world.hasPath(staying); }));
    EXPECT_LT(flatDistance(world.position(staying), {6, 0, 6}), 0.1f);

    // The freed slot is reused under a new generation: the old id stays dead.
    NavAgentId newcomer = world.addAgent({0, 0, 6});
    EXPECT_EQ(newcomer.slot, leaving.slot);
    EXPECT_TRUE(world.contains(newcomer));
    EXPECT_FALSE(world.contains(leaving));
}

TEST_F(NavWorldTest, FullWorldRefusesMoreAgents) {
    NavWorldSettings small;
    small.maxAgents = 2;
    // This world is never built, so agents can be added without a mesh. The limit of 2 makes the
    // third call return an id that is not valid and log one error, which the fixture's capture
    // sees although another world wrote it.
    NavWorld tiny(small);
    EXPECT_TRUE(tiny.addAgent({}).valid());
    EXPECT_TRUE(tiny.addAgent({}).valid());
    EXPECT_FALSE(tiny.addAgent({}).valid());
    EXPECT_EQ(log.count(LogLevel::Error, "full"), 1);
}

TEST_F(NavWorldTest, WorldWithoutAMeshKeepsAgentsStill) {
    NavGeometry nothing;
    log.clear();
    // A failed build does not keep the mesh from SetUp: afterwards the world has none.
    EXPECT_FALSE(world.build(nothing));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_FALSE(world.hasMesh());

    const Vec3 start{1, 2, 3};
    NavAgentId agent = world.addAgent(start);
    ASSERT_TRUE(world.contains(agent));
    EXPECT_FALSE(world.onMesh(agent));
    EXPECT_FALSE(world.setDestination(agent, {5, 0, 5}));
    EXPECT_EQ(log.count(LogLevel::Warning, "without a navigation mesh"), 1);
    stepFor(1.0f);
    EXPECT_EQ(world.position(agent), start);
    EXPECT_EQ(world.nextPosition(agent), start);
    EXPECT_EQ(world.velocity(agent), Vec3{});

    // A good mesh later picks the agent up where it stands.
    ASSERT_TRUE(world.build(navtest::groundWithWall()));
    // The agent was added at y = 2, above the ground, and the build still takes it onto the mesh
    // with no new addAgent or warp.
    EXPECT_TRUE(world.onMesh(agent));
    EXPECT_TRUE(world.setDestination(agent, {5, 0, 5}));
}

TEST_F(NavWorldTest, BadAgentSettingsAreClampedWithAWarning) {
    NavAgentSettings bad;
    bad.radius = -1;
    bad.speed = NAN;
    NavAgentId agent = world.addAgent({-6, 0, -6}, bad);
    // Both bad fields are named in one warning, not in one each.
    EXPECT_EQ(log.count(LogLevel::Warning, "radius, speed"), 1);
    EXPECT_GT(world.settings(agent).radius, 0.0f);
    // NaN compares false with any limit, so there is no nearest allowed value to clamp to, and the
    // default speed is used.
    EXPECT_EQ(world.settings(agent).speed, NavAgentSettings{}.speed);
    ASSERT_TRUE(world.setDestination(agent, {6, 0, -6}));
    stepFor(1.0f);
    EXPECT_GT(world.position(agent).x, -5.0f);
}

// Four agents crossing through each other's paths: steering around each
// other must be the same, bit for bit, every time.
std::vector<Vec3> crossingRun(float& closest) {
    // A world of its own for each run, so the second cannot be influenced by agents or state left
    // from the first.
    NavWorld world;
    world.build(navtest::groundWithWall());
    const Vec3 starts[] = {{-7, 0, -4}, {7, 0, -4}, {-7, 0, -7}, {7, 0, -7}};
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 4; ++i) {
        agents.push_back(world.addAgent(starts[i]));
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3: agent 0 goes from (-7, 0, -4) to
        // (7, 0, -4) while agent 1 comes the other way.
        world.setDestination(agents.back(), starts[i ^ 1]);
    }
    std::vector<Vec3> trace;
    closest = 1e9f;
    for (int step = 0; step < 400; ++step) {
        world.step(kStep);
        for (size_t i = 0; i < agents.size(); ++i) {
            // Positions are stored step by step in agent order, 4 x 400 = 1600 in all, so the last
            // four are the final places and the entry at size - 4 belongs to agent 0.
            trace.push_back(world.position(agents[i]));
            for (size_t j = 0; j < i; ++j)
                closest = std::min(closest, flatDistance(world.position(agents[i]), world.position(agents[j])));
        }
    }
    return trace;
}

TEST_F(NavWorldTest, CrowdIsDeterministicAndAgentsKeepApart) {
    float closestA = 0, closestB = 0;
    const std::vector<Vec3> a = crossingRun(closestA);
    const std::vector<Vec3> b = crossingRun(closestB);
    // Checked first and fatally, because the loop below indexes both runs by the size of one.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "sample " << i;
    // They did cross (each ends near its partner's start) without running
    // into one another (two radii apart is touching).
    EXPECT_LT(flatDistance(a[a.size() - 4], {7, 0, -4}), 0.5f);
    // The first run's figure is enough: the distances come from the same positions as the traces,
    // which were just found equal.
    EXPECT_GT(closestA, 0.8f);
}

} // namespace
} // namespace sb
