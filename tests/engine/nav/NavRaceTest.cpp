// A scripted race run the same way on every back end: the rivals' places at
// fixed times must match the figures recorded from the desktop build (Recast
// and Detour from Debian), within a tolerance that allows for the browser
// module's newer Recast and its path-corridor workarounds.
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "tests/engine/nav/NavTestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sb {
namespace {

constexpr float kStep = 0.02f;
constexpr int kRivals = 4;
constexpr float kSpeed = 6.0f;
constexpr float kLength = 60.0f;

// A 12 x 60 strip with four staggered obstacles across the racing line.
NavGeometry course() {
    NavGeometry geometry;
    const std::vector<Vec3> strip = {{-6, 0, 0}, {-6, 0, kLength}, {6, 0, kLength}, {6, 0, 0}};
    geometry.addTriangles(strip, std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    for (int i = 0; i < 4; ++i)
        geometry.addBox(navtest::placedAt({(i % 3 - 1) * 3.5f, 0.5f, 12.0f + i * 11.0f}), {1.5f, 0.5f, 0.75f}, false);
    return geometry;
}

struct Sample {
    float time;
    Vec3 places[kRivals]; // x, z on the ground (y unused)
};

// Recorded from the desktop build of this test.
const Sample kDesktop[] = {
    {2.0f, {{-1.913f, 0, 9.365f}, {-0.108f, 0, 10.472f}, {2.044f, 0, 10.828f}, {4.873f, 0, 10.663f}}},
    {4.0f, {{1.235f, 0, 18.534f}, {2.012f, 0, 21.141f}, {2.445f, 0, 22.082f}, {4.508f, 0, 22.500f}}},
    {6.0f, {{1.939f, 0, 27.928f}, {1.317f, 0, 31.008f}, {0.178f, 0, 32.376f}, {2.193f, 0, 31.664f}}},
    {9.0f, {{3.157f, 0, 42.740f}, {1.950f, 0, 47.497f}, {-1.371f, 0, 47.954f}, {-0.905f, 0, 44.417f}}},
    {16.0f, {{4.737f, 0, 56.997f}, {1.517f, 0, 57.042f}, {-1.508f, 0, 57.045f}, {-4.737f, 0, 56.996f}}},
};
// Places in mid-race may drift apart this far (units) between back ends...
constexpr float kRaceTolerance = 0.1f;
// ... and every rival ends this close to where the desktop's ended.
constexpr float kFinishTolerance = 0.05f;

TEST(NavRaceTest, ScriptedRaceMatchesTheDesktopPlaces) {
    Log::setEcho(false);
    NavWorld world;
    ASSERT_TRUE(world.build(course()));
    NavAgentSettings settings;
    settings.speed = kSpeed;
    settings.updatePosition = false; // rivals move their own objects, as in the race
    std::vector<NavAgentId> rivals;
    std::vector<Vec3> objects;
    for (int i = 0; i < kRivals; ++i) {
        // Each rival aims at the far end on the other side, so their lines cross.
        const float x = -4.5f + i * 3.0f;
        rivals.push_back(world.addAgent({x, 0, 2}, settings));
        objects.push_back(world.position(rivals.back()));
        ASSERT_TRUE(world.setDestination(rivals.back(), {-x, 0, kLength - 3}));
    }
    int step = 0;
    for (const Sample& sample : kDesktop) {
        for (; step < int(std::lround(sample.time / kStep)); ++step) {
            world.step(kStep);
            for (int i = 0; i < kRivals; ++i) {
                // What a rival does each physics step: ease its object towards
                // the agent's plan, which runs on by itself.
                objects[i] = Vec3::lerp(objects[i], world.nextPosition(rivals[i]), std::min(1.0f, kStep * kSpeed));
            }
        }
        const bool finish = &sample == &kDesktop[std::size(kDesktop) - 1];
        for (int i = 0; i < kRivals; ++i) {
            SCOPED_TRACE(testing::Message() << "rival " << i << " at " << sample.time << " s");
            const Vec3 p = objects[i];
            EXPECT_LT(std::hypot(p.x - sample.places[i].x, p.z - sample.places[i].z),
                      finish ? kFinishTolerance : kRaceTolerance)
                << "at " << p.x << ", " << p.z;
        }
    }
    // Everyone got there (the objects trail their agents, so not to the last centimetre).
    for (int i = 0; i < kRivals; ++i) {
        const Vec3 goal = world.destination(rivals[i]);
        EXPECT_LT(std::hypot(objects[i].x - goal.x, objects[i].z - goal.z), 0.5f) << "rival " << i;
    }
}

} // namespace
} // namespace sb
