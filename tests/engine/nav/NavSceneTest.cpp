#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 0.02; // one frame of this length runs exactly one physics step
constexpr float kWallHalfX = 4.0f;
constexpr float kWallHalfZ = 0.5f;
const Vec3 kStart{0, 0, -6};
const Vec3 kGoal{0, 0, 6};

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool insideWall(Vec3 p) { return std::abs(p.x) < kWallHalfX && std::abs(p.z) < kWallHalfZ; }

// A 20 x 20 floor whose top is at y = 0, with a wall across its middle that
// agents walking from -z to +z have to go round.
class NavSceneTest : public ::testing::Test {
protected:
    NavSceneTest() {
        Log::setEcho(false);
        engine.addSystem(&nav);
        scene = &engine.startEmptyScene("Nav");
    }
    ~NavSceneTest() override { Log::setEcho(true); }

    SceneObject* box(const std::string& name, NavArea area, Vec3 position, Vec3 size) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(position);
        auto* s = o->addComponent<NavMeshSource>();
        s->area = area;
        s->size = size;
        return o;
    }
    void buildCourse() {
        box("Floor", NavArea::Walkable, {0, -0.1f, 0}, {20, 0.2f, 20});
        box("Wall", NavArea::Obstacle, {0, 1, 0}, {2 * kWallHalfX, 2, 2 * kWallHalfZ});
    }
    NavAgent* agentAt(Vec3 p, bool updatePosition = true) {
        SceneObject* o = scene->createObject("Agent");
        o->transform().setPosition(p);
        auto* a = o->addComponent<NavAgent>();
        a->setUpdatePosition(updatePosition);
        return a;
    }
    // Runs frames until `done` holds; false if `seconds` ran out first.
    template <class Done>
    bool frameUntil(float seconds, Done done) {
        for (int i = 0; i < int(seconds / kFrame); ++i) {
            engine.frame(kFrame);
            if (done()) return true;
        }
        return false;
    }

    LogCapture log;
    Engine engine;
    NavSystem nav{engine};
    Scene* scene = nullptr;
};

TEST_F(NavSceneTest, AgentWalksItsObjectRoundTheWallToTheDestination) {
    buildCourse();
    NavAgent* agent = agentAt(kStart);
    // Asked before the mesh exists: kept until the first physics step builds it.
    EXPECT_TRUE(agent->setDestination(kGoal));
    EXPECT_TRUE(nav.meshStale());

    engine.frame(kFrame);
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_GT(agent->remainingDistance(), Vec3::distance(kStart, kGoal) + 2.0f);

    SceneTransform& t = agent->transform();
    float widest = 0;
    bool arrived = frameUntil(20.0f, [&] {
        const Vec3 p = t.position();
        EXPECT_FALSE(insideWall(p)) << p.x << ", " << p.z;
        EXPECT_EQ(p, agent->nextPosition());
        widest = std::max(widest, std::abs(p.x));
        return !agent->hasPath();
    });
    ASSERT_TRUE(arrived);
    EXPECT_GT(widest, kWallHalfX);
    EXPECT_LT(flatDistance(t.position(), kGoal), 0.1f);
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    // The last leg runs from the wall's end back in and towards +z: the object faces that way.
    EXPECT_GT(t.forward().z, 0.5f);
    EXPECT_NEAR(t.forward().y, 0.0f, 1e-4f);
    EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0);
}

TEST_F(NavSceneTest, WithUpdatePositionOffTheAgentPlansButLeavesItsObjectAlone) {
    buildCourse();
    NavAgent* agent = agentAt(kStart, false);
    SceneTransform& t = agent->transform();
    const Quat turned = Quat::fromEuler(0, 30, 0);
    t.setRotation(turned);
    ASSERT_TRUE(agent->setDestination(kGoal));

    Vec3 previous = agent->nextPosition();
    int moves = 0;
    bool arrived = frameUntil(20.0f, [&] {
        EXPECT_EQ(t.position(), kStart);
        EXPECT_EQ(t.rotation(), turned);
        const Vec3 next = agent->nextPosition();
        EXPECT_FALSE(insideWall(next));
        if (!(next == previous)) ++moves;
        // The planned position advances at most the configured speed per step.
        EXPECT_LE(flatDistance(next, previous), agent->speed * float(kFrame) + 1e-3f);
        previous = next;
        return !agent->hasPath();
    });
    ASSERT_TRUE(arrived);
    EXPECT_GT(moves, 100);
    EXPECT_LT(flatDistance(agent->nextPosition(), kGoal), 0.1f);
    EXPECT_EQ(t.position(), kStart);
}

TEST_F(NavSceneTest, CallerMovingTheObjectTowardsTheNextPositionFollowsThePath) {
    // How a follower drives its object from the plan: a blend towards the
    // next position every physics step.
    buildCourse();
    NavAgent* agent = agentAt(kStart, false);
    ASSERT_TRUE(agent->setDestination(kGoal));
    SceneTransform& t = agent->transform();
    bool near = frameUntil(30.0f, [&] {
        const float k = clamp01(float(kFrame) * agent->speed);
        t.setPosition(Vec3::lerp(t.position(), agent->nextPosition(), k));
        return flatDistance(t.position(), kGoal) < 0.2f;
    });
    EXPECT_TRUE(near) << t.position().x << ", " << t.position().z;
}

TEST_F(NavSceneTest, DisablingLeavesTheCrowdAndEnablingJoinsWhereTheObjectIs) {
    buildCourse();
    NavAgent* agent = agentAt(kStart);
    ASSERT_TRUE(agent->setDestination(kGoal));
    frameUntil(0.5f, [] { return false; });
    ASSERT_TRUE(agent->hasPath());
    EXPECT_EQ(nav.world().agentCount(), 1);

    agent->setEnabled(false);
    EXPECT_EQ(nav.world().agentCount(), 0);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->setDestination(kGoal));
    // A disabled agent leaves its object alone.
    const Vec3 moved{5, 0, 7};
    agent->transform().setPosition(moved);
    frameUntil(0.2f, [] { return false; });
    EXPECT_EQ(agent->transform().position(), moved);

    agent->setEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(flatDistance(agent->nextPosition(), moved), 1e-3f);
    // Its old destination was forgotten with the disable.
    EXPECT_FALSE(agent->hasPath());
    frameUntil(0.2f, [] { return false; });
    EXPECT_LT(flatDistance(agent->transform().position(), moved), 1e-3f);
}

TEST_F(NavSceneTest, WarpAndOutsideMovesPlaceTheAgent) {
    buildCourse();
    NavAgent* agent = agentAt(kStart);
    engine.frame(kFrame);
    ASSERT_TRUE(agent->isOnNavMesh());

    EXPECT_TRUE(agent->warp({-6, 3, 6}));
    EXPECT_LT(Vec3::distance(agent->transform().position(), {-6, 0, 6}), 0.15f);
    EXPECT_FALSE(agent->warp({60, 0, 60}));

    agent->warp({-6, 0, 6});
    // Moved by gameplay: the agent follows its object instead of pulling it back.
    agent->transform().setPosition({-5, 0, 6});
    engine.frame(kFrame);
    EXPECT_LT(flatDistance(agent->nextPosition(), {-5, 0, 6}), 0.05f);
    EXPECT_LT(flatDistance(agent->transform().position(), {-5, 0, 6}), 0.05f);
}

TEST_F(NavSceneTest, SettingsWrittenAsFieldsApplyAtTheNextStep) {
    buildCourse();
    NavAgent* agent = agentAt({-8, 0, -6});
    ASSERT_TRUE(agent->setDestination({8, 0, -6}));
    agent->speed = 1.0f;
    agent->acceleration = 100.0f;
    float fastest = 0;
    frameUntil(2.0f, [&] {
        fastest = std::max(fastest, agent->velocity().length());
        return false;
    });
    EXPECT_NEAR(fastest, 1.0f, 0.05f);
    EXPECT_EQ(agent->settings().speed, 1.0f);

    // A bad value is clamped by the crowd and the field tells what is used.
    agent->speed = -3.0f;
    engine.frame(kFrame);
    EXPECT_GE(agent->speed, 0.0f);
    EXPECT_GE(log.count(LogLevel::Warning), 1);
}

TEST_F(NavSceneTest, UnreachableAndOffMeshDestinationsAreRefused) {
    buildCourse();
    // An island the agent cannot walk to.
    box("Island", NavArea::Walkable, {30, -0.1f, 0}, {6, 0.2f, 6});
    NavAgent* agent = agentAt(kStart);
    engine.frame(kFrame);
    ASSERT_TRUE(agent->isOnNavMesh());
    log.clear();

    EXPECT_FALSE(agent->setDestination({30, 0, 0}));
    EXPECT_FALSE(agent->setDestination({0, 0, 80}));
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_FALSE(agent->hasPath());
    frameUntil(0.5f, [] { return false; });
    EXPECT_LT(flatDistance(agent->transform().position(), kStart), 0.05f);
}

TEST_F(NavSceneTest, SourcesJoiningLaterRebuildOnceAndAgentsKeepTheirDestination) {
    box("Floor", NavArea::Walkable, {0, -0.1f, 0}, {20, 0.2f, 20});
    NavAgent* agent = agentAt(kStart);
    ASSERT_TRUE(agent->setDestination(kGoal));
    engine.frame(kFrame);
    const int builds = nav.buildCount();
    ASSERT_TRUE(agent->hasPath());
    // Without the wall the way is straight.
    EXPECT_NEAR(agent->remainingDistance(), flatDistance(agent->nextPosition(), kGoal), 0.05f);

    box("Wall", NavArea::Obstacle, {0, 1, 0}, {2 * kWallHalfX, 2, 2 * kWallHalfZ});
    EXPECT_TRUE(nav.meshStale());
    engine.frame(kFrame);
    EXPECT_EQ(nav.buildCount(), builds + 1);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_GT(agent->remainingDistance(), flatDistance(agent->nextPosition(), kGoal) + 1.0f);
    // Standing still does not rebuild.
    frameUntil(0.2f, [] { return false; });
    EXPECT_EQ(nav.buildCount(), builds + 1);
}

TEST_F(NavSceneTest, BadSourcesAreReportedAndLeftOut) {
    SceneObject* floor = box("Floor", NavArea::Walkable, {0, -0.1f, 0}, {-20, 0.2f, 20});
    SceneObject* mesh = scene->createObject("Ramp");
    mesh->addComponent<NavMeshSource>()->shape = NavSourceShape::Mesh;
    engine.frame(kFrame);
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_EQ(log.count(LogLevel::Error, "size"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "no usable mesh"), 1);

    // A fixed source is used by the next build.
    floor->getComponent<NavMeshSource>()->size = {20, 0.2f, 20};
    ASSERT_TRUE(nav.rebuild(*scene));
    EXPECT_TRUE(nav.hasMesh());
}

TEST_F(NavSceneTest, MeshSourceIsPlacedByItsObject) {
    // A flat quad given in local space, moved and scaled by its object.
    MeshData quad;
    quad.positions = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    quad.subMeshes = {{0, 1, 2, 0, 2, 3}};
    SceneObject* o = scene->createObject("Quad");
    o->transform().setPosition({40, 2, 0});
    o->transform().setLocalScale({5, 1, 5});
    auto* s = o->addComponent<NavMeshSource>();
    s->shape = NavSourceShape::Mesh;
    s->setMesh(quad);
    engine.frame(kFrame);
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_NEAR(nav.world().mesh().boundsMin().y, 2.0f, 0.2f);
    EXPECT_GT(nav.world().mesh().boundsMax().x, 43.0f);
    EXPECT_LT(nav.world().mesh().boundsMin().x, 37.0f);
}

TEST(NavAgentAlone, WithoutANavSystemEveryCallIsHarmless) {
    Log::setEcho(false);
    Engine e;
    Scene& s = e.startEmptyScene();
    SceneObject* o = s.createObject("Agent");
    o->transform().setPosition({1, 2, 3});
    auto* a = o->addComponent<NavAgent>();
    EXPECT_FALSE(a->setDestination({5, 0, 5}));
    EXPECT_FALSE(a->warp({5, 0, 5}));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(a->nextPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    e.frame(kFrame);
    EXPECT_EQ(o->transform().position(), (Vec3{1, 2, 3}));
    Log::setEcho(true);
}

// The mesh of a loaded scene exists as soon as it is active, before any
// physics step, and the agents' fields come from the scene data.
TEST(NavSceneData, MeshIsBuiltAtActivationFromTheSceneObjects) {
    const fs::path root =
        fs::temp_directory_path() / ("sb-nav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Nav.json") << R"({"name": "Nav", "objects": [
        {"id": 1, "name": "Floor", "position": [0, -0.1, 0],
         "components": [{"type": "NavMeshSource", "fields": {"area": "Walkable", "size": [20, 0.2, 20]}}]},
        {"id": 2, "name": "Wall", "position": [0, 1, 0],
         "components": [{"type": "NavMeshSource", "fields": {"area": "Obstacle", "shape": "Box", "size": [8, 2, 1]}}]},
        {"id": 3, "name": "Bot", "position": [0, 0, -6],
         "components": [{"type": "NavAgent", "fields": {"speed": 6, "angularSpeed": 360, "acceleration": 20,
                          "stoppingDistance": 0.5, "radius": 0.4, "avoidance": "Low", "updatePosition": false}}]}
    ]})";
    Log::setEcho(false);
    LogCapture log;
    {
        EngineConfig config;
        config.dataDir = root.string();
        Engine e(config);
        NavSystem nav(e);
        e.addSystem(&nav);
        e.setBuildList({{"scenes/Nav.json", "Nav"}});
        ASSERT_TRUE(e.startScene(0)) << e.lastLoadError();
        EXPECT_TRUE(nav.hasMesh());
        EXPECT_EQ(nav.buildCount(), 1);
        EXPECT_FALSE(nav.meshStale());

        NavAgent* bot = e.activeScene()->find("Bot")->getComponent<NavAgent>();
        ASSERT_NE(bot, nullptr);
        EXPECT_TRUE(bot->isOnNavMesh());
        const NavAgentSettings s = bot->settings();
        EXPECT_EQ(s.speed, 6.0f);
        EXPECT_EQ(s.acceleration, 20.0f);
        EXPECT_EQ(s.stoppingDistance, 0.5f);
        EXPECT_EQ(s.radius, 0.4f);
        EXPECT_EQ(s.avoidance, NavAvoidance::Low);
        EXPECT_FALSE(s.updatePosition);
        EXPECT_EQ(bot->angularSpeed, 360.0f);

        ASSERT_TRUE(bot->setDestination({0, 0, 6}));
        bool arrived = false;
        for (int i = 0; i < 600 && !arrived; ++i) {
            e.frame(kFrame);
            arrived = !bot->hasPath() && !bot->pathPending();
        }
        EXPECT_TRUE(arrived);
        // Stopped short by the stopping distance.
        EXPECT_LT(flatDistance(bot->nextPosition(), {0, 0, 6}), 0.6f);
        EXPECT_EQ(bot->transform().position(), (Vec3{0, 0, -6}));
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    Log::setEcho(true);
    fs::remove_all(root);
}

// A level loaded in the background gets its mesh built on the loading thread:
// activating it builds nothing on the main thread, yet says the same one line.
// Sources or settings that changed meanwhile are built again at activation.
TEST(NavSceneData, BackgroundLoadBuildsTheMeshAheadWhileItStillFits) {
    const fs::path root = fs::temp_directory_path() /
                          ("sb-nav-ahead-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Start.json") << R"({"objects": [{"id": 1, "name": "Empty"}]})";
    std::ofstream(root / "scenes/Nav.json") << R"({"name": "Nav", "objects": [
        {"id": 1, "name": "Floor", "position": [0, -0.1, 0],
         "components": [{"type": "NavMeshSource", "fields": {"area": "Walkable", "size": [20, 0.2, 20]}}]},
        {"id": 2, "name": "Wall", "position": [0, 1, 0],
         "components": [{"type": "NavMeshSource", "fields": {"area": "Obstacle", "shape": "Box", "size": [8, 2, 1]}}]}
    ]})";
    struct Case {
        const char* name;
        bool changeSettings; // after the load, before activation
        int builtAhead;
    };
    for (const Case& c : {Case{"unchanged", false, 1}, Case{"settings changed", true, 0}}) {
        SCOPED_TRACE(c.name);
        Log::setEcho(false);
        LogCapture log;
        EngineConfig config;
        config.dataDir = root.string();
        Engine e(config);
        NavSystem nav(e);
        e.addSystem(&nav);
        e.setBuildList({{"scenes/Start.json", "Start"}, {"scenes/Nav.json", "Nav"}});
        ASSERT_TRUE(e.startScene(0)) << e.lastLoadError();
        SceneLoadHandle h = e.loadSceneAsync(1);
        h.setAllowSceneActivation(false);
        e.frame(kFrame); // headless: the load (and the mesh built ahead) is done here
        EXPECT_FALSE(nav.hasMesh());
        EXPECT_EQ(log.count(LogLevel::Info, "navigation mesh built"), 0); // the loading thread logs nothing
        if (c.changeSettings) {
            NavBuildSettings finer;
            finer.cellSize = 0.1f;
            nav.setBuildSettings(finer);
        }
        h.setAllowSceneActivation(true);
        e.frame(kFrame);
        e.frame(kFrame);
        ASSERT_NE(e.activeScene(), nullptr);
        EXPECT_EQ(e.activeScene()->buildIndex(), 1);
        EXPECT_TRUE(nav.hasMesh());
        EXPECT_EQ(nav.preparedBuildsUsed(), c.builtAhead);
        EXPECT_EQ(log.count(LogLevel::Info, "navigation mesh built"), 1);
        Vec3 onMesh;
        EXPECT_TRUE(nav.world().nearestPoint({0, 0, -6}, onMesh));
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        e.shutdown();
        Log::setEcho(true);
    }
    fs::remove_all(root);
}

// A navigation source too large for any grid is a load error, and one that gets
// past the loader (scaled up at run time) is refused by the builder rather than
// asking for an allocation beyond any machine.
TEST(NavSceneData, AnEnormousSourceIsRefusedNotAllocated) {
    const fs::path root = fs::temp_directory_path() /
                          ("sb-nav-huge-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Huge.json") << R"({"objects": [{"name": "Floor",
        "components": [{"type": "NavMeshSource", "fields": {"size": [900000, 1, 900000]}}]}]})";
    auto r = readSceneFile(nullptr, root.string(), "scenes/Huge.json", 0);
    EXPECT_FALSE(r.scene);
    bool said = false;
    for (auto& p : r.problems) said |= p.reason.find("10,000 units") != std::string::npos;
    EXPECT_TRUE(said);

    Log::setEcho(false);
    LogCapture log;
    {
        Engine e;
        NavSystem nav(e);
        e.addSystem(&nav);
        Scene& s = e.startEmptyScene("Huge");
        SceneObject* floor = s.createObject("Floor");
        floor->addComponent<NavMeshSource>()->size = {10000, 1, 10000};
        floor->transform().setLocalScale({1e5f, 1, 1e5f});
        e.frame(kFrame); // the mesh is built in the physics step
        EXPECT_FALSE(nav.hasMesh());
        e.shutdown();
    }
    EXPECT_GE(log.count(LogLevel::Error, "too large a grid") + log.count(LogLevel::Warning, "too large a grid"), 1);
    fs::remove_all(root);
}

} // namespace
} // namespace sb
