// Walking a path of points: arrival in the same frame, the end of the path,
// the rigid-body and bridge variants, the scatter around the last point.
#include "camera/Waypoints.h"

#include "app/GameWorld.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sb;

namespace {

// Walks a character along a list of points and checks position, facing, animation and log after a
// known number of frames. The fixture's walker() builds it switched off, with or without a body,
// and with its animated model on a child; tests fill in the path and speed, set canMove and
// activate it. The component clears canMove when the path ends, which is what walkToTheEnd waits
// for. Without a body the transform is moved directly, with one the velocity carries it, and the
// bridge walk removes the body first.
constexpr double kFrame = 1.0 / 60;

void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Catches a NaN or infinity in position or rotation, as would come from normalizing a direction of
// length zero.
bool finite(const SceneTransform& t) {
    const Quat q = t.rotation();
    return t.position().isFinite() && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w);
}

class WaypointsTest : public ::testing::Test {
protected:
    WaypointsTest() {
        Log::setEcho(false);
        // With no gravity a body does not fall, so its velocity is the one the walk gives it.
        engine.physics().gravity = {};
        scene = &engine.startEmptyScene("Walk");
    }

    // A walker with its animated model on a child, built switched off.
    Waypoints* walker(Vec3 at, bool body) {
        SceneObject* o = scene->createObject("Walker");
        o->setActive(false);
        o->transform().setPosition(at);
        if (body) {
            o->addComponent<RigidBody3D>();
            o->addComponent<SphereShape>()->radius = 0.3f;
        }
        SceneObject* model = scene->createObject("Model", &o->transform());
        // Points at the model of the walker built last; a test that builds several reads the
        // newest.
        anim = model->addComponent<AnimController>();
        // The parameter and the "Tivra_Hanging Idle" state are the names the tests expect the walk
        // to set, so the controller must define them.
        anim->parameters = {{"isRunning", AnimParamType::Bool, false}};
        AnimLayer base;
        base.name = "Base";
        base.states.push_back({"Walk", "", 1, {}});
        base.states.push_back({"Tivra_Hanging Idle", "", 1, {}});
        anim->layers.push_back(base);
        // Added last, when the body and the model child are already in place.
        auto* w = o->addComponent<Waypoints>();
        w->spread = 0; // no scatter unless a test asks for it
        return w;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Frames until the walk ends, at most `limit`; how many it took.
    int walkToTheEnd(Waypoints& w, int limit) {
        // A walk that never ends returns the limit itself, so callers check that the result is
        // below it.
        int n = 0;
        while (w.canMove && n < limit) {
            engine.frame(kFrame);
            ++n;
        }
        return n;
    }

    LogCapture log;
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    PhysicsWorld& physics = *world.physics();
    Scene* scene = nullptr;
    AnimController* anim = nullptr;
};

} // namespace

TEST_F(WaypointsTest, APathOfOnePointIsWalkedAndTheWalkEnds) {
    Waypoints* w = walker({0, 0, 0}, false);
    w->waypoints = {{0, 0, 6}};
    w->speed = 3;
    w->canMove = true;
    w->object().setActive(true);
    frames(1);
    EXPECT_TRUE(anim->getBool("isRunning"));
    // One frame at speed 3 is 3 / 60 = 0.05 units; the first frame already takes a full step.
    expectNear(w->transform().position(), {0, 0, 3 * float(kFrame)});
    expectNear(w->transform().forward(), {0, 0, 1});
    const int taken = walkToTheEnd(*w, 600);
    EXPECT_LT(taken, 600);
    // It stops at the first frame within the radius: 5 units at 3 per second.
    EXPECT_NEAR(taken, 100, 2);
    EXPECT_FALSE(w->canMove);
    // The end of the path empties the list and sets the index back to 0, so walking again needs
    // new points.
    EXPECT_TRUE(w->waypoints.empty());
    EXPECT_EQ(w->current, 0);
    EXPECT_FALSE(anim->getBool("isRunning"));
    const Vec3 stopped = w->transform().position();
    frames(30);
    EXPECT_EQ(w->transform().position(), stopped) << "finished: the character stays";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// A point is reached when the distance is less than the radius, not equal to it: the point at -1
// with radius 1 is still walked to. In the third row 0.2 and 0.4 are both within reach, but one
// frame passes just the first. In the last row a distance of 0 is not less than 0, so the goal
// stays and there is no direction to step in.
TEST_F(WaypointsTest, ArrivalMovesTheGoalOnWithinTheSameFrame) {
    const struct {
        const char* what;
        std::vector<Vec3> points;
        float radius;
        int current;  // after one frame
        bool walking; // after one frame
        float z;      // after one frame; speed 6 makes a step of 0.1
    } cases[] = {
        {"within the radius of a middle point", {{0, 0, 0.5f}, {0, 0, 10}}, 1, 1, true, 0.1f},
        {"exactly at the radius is not there yet", {{0, 0, -1}, {0, 0, 10}}, 1, 0, true, -0.1f},
        {"one point passed per frame", {{0, 0, 0.2f}, {0, 0, 0.4f}, {0, 0, 10}}, 1, 1, true, 0.1f},
        {"within the radius of the last point: stops", {{0, 0, 0.5f}}, 1, 0, false, 0},
        {"radius 0 on the point: no direction, no step", {{0, 0, 0}, {0, 0, 10}}, 0, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Waypoints* w = walker({0, 0, 0}, false);
        w->waypoints = c.points;
        w->WPradius = c.radius;
        w->speed = 6;
        w->canMove = true;
        w->object().setActive(true);
        frames(1);
        EXPECT_EQ(w->current, c.current);
        EXPECT_EQ(w->canMove, c.walking);
        EXPECT_NEAR(w->transform().position().z, c.z, 1e-4f);
        EXPECT_TRUE(finite(w->transform()));
        // The old walker is removed before the next row builds its own, so each row runs with a
        // single one.
        scene->destroy(&w->object());
        frames(1);
    }
}

TEST_F(WaypointsTest, ABodyIsCarriedByItsVelocityAndStoppedAtOnceWhenSwitchedOff) {
    Waypoints* w = walker({0, 0, 0}, true);
    auto* body = w->object().getComponent<RigidBody3D>();
    w->waypoints = {{4, 0, 0}, {4, 0, 20}};
    w->speed = 2;
    w->canMove = true;
    w->object().setActive(true);
    // Half a second at speed 2 is about 1 unit; the bound of 0.5 below leaves room for physics
    // steps not lining up with frames.
    frames(30);
    expectNear(body->velocity(), {2, 0, 0}, 1e-3f);
    EXPECT_GT(w->transform().position().x, 0.5f) << "moved under physics";
    expectNear(w->transform().forward(), {1, 0, 0});
    w->canMove = false;
    frames(1);
    // A body left alone would coast on at 2 units per second, so switching off has to zero its
    // velocity.
    expectNear(body->velocity(), {0, 0, 0}, 1e-6f);
    const Vec3 held = w->transform().position();
    frames(20);
    expectNear(w->transform().position(), held, 1e-4f);
    // Switched on again: past the middle point it turns for the last one and gets there.
    w->canMove = true;
    // About 21 units are left, roughly 630 frames at speed 2, so the limit is generous.
    EXPECT_LT(walkToTheEnd(*w, 1200), 1200);
    // The walk stops within the radius of the point at z 20, hence short of it.
    EXPECT_GT(w->transform().position().z, 18);
    EXPECT_FALSE(anim->getBool("isRunning"));
    frames(1);
    expectNear(body->velocity(), {0, 0, 0}, 1e-6f);
}

TEST_F(WaypointsTest, SpeedZeroStandsStillYetFacesTheNextPointAndRuns) {
    Waypoints* w = walker({0, 0, 0}, false);
    w->waypoints = {{-5, 0, 0}, {-5, 0, 5}};
    // Speed is left at its default of 0. Facing and animation follow canMove and the next point,
    // not the distance covered.
    w->canMove = true;
    w->object().setActive(true);
    frames(10);
    expectNear(w->transform().position(), {0, 0, 0});
    expectNear(w->transform().forward(), {-1, 0, 0});
    EXPECT_TRUE(anim->getBool("isRunning"));
}

TEST_F(WaypointsTest, TheBridgeWalkDropsTheBodyFacesTheEndPointAndEndsHanging) {
    SceneObject* end = scene->createObject("FarBank");
    end->transform().setPosition({0, 0, 100});
    Waypoints* w = walker({0, 0, 0}, true);
    w->isBridge = true;
    w->endPoint = &end->transform();
    w->waypoints = {{6, 0, 0}, {6, 0, 6}};
    w->speed = 6;
    w->canMove = true;
    w->object().setActive(true);
    frames(1);
    EXPECT_EQ(w->object().getComponent<RigidBody3D>(), nullptr) << "gone after the first walking frame";
    EXPECT_EQ(physics.bodyCount(), 0);
    // The step is already the full 6 / 60 = 0.1 in the frame that drops the body, so the transform
    // carries the walk from the start.
    expectNear(w->transform().position(), {0.1f, 0, 0}, 1e-4f);
    // The walk is about 10 units, some 100 frames at 0.1 each. These 60 frames pass the first
    // point but stop before the end, where the pose changes and the facing would no longer match.
    for (int i = 0; i < 60 && w->canMove; ++i) {
        frames(1);
        const Vec3 towardsEnd = (end->transform().position() - w->transform().position()).normalized();
        expectNear(w->transform().forward(), towardsEnd, 1e-3f);
    }
    EXPECT_LT(walkToTheEnd(*w, 600), 600);
    EXPECT_TRUE(w->waypoints.empty());
    const Vec3 e = w->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    // The walker itself ends level; the tilt of 90 degrees goes to the model child alone.
    expectNear(w->transform().child(0)->localEulerAngles(), {90, 0, 0}, 1e-3f);
    EXPECT_TRUE(anim->isInState("Tivra_Hanging Idle"));
    EXPECT_FALSE(anim->getBool("isRunning"));
}

TEST_F(WaypointsTest, TheLastStretchWithoutABodyScattersButStillArrives) {
    Waypoints* w = walker({0, 0, 0}, false);
    w->spread = 5;
    w->waypoints = {{0, 0, 8}};
    w->speed = 4;
    w->canMove = true;
    w->object().setActive(true);
    float widest = 0;
    int n = 0;
    // Straight ahead, 7 units at speed 4 take under 2 seconds. The limit of 3000 frames allows for
    // the detours of a scattered goal.
    for (; w->canMove && n < 3000; ++n) {
        frames(1);
        widest = std::max(widest, std::fabs(w->transform().position().x));
        ASSERT_TRUE(finite(w->transform()));
    }
    EXPECT_LT(n, 3000) << "the arrival test measures to the point itself";
    EXPECT_GT(widest, 0.01f) << "the goal was scattered sideways";
    // The scatter moves the goal but not the arrival test, so the character ends within the radius
    // of 1 around the real point.
    EXPECT_LT(Vec3::distance(w->transform().position(), {0, 0, 8}), 1.0f);
}

TEST_F(WaypointsTest, SwitchedOnWithoutPointsItStaysWithOneErrorLine) {
    Waypoints* w = walker({1, 0, 1}, false);
    w->canMove = true;
    w->speed = -3;
    w->object().setActive(true);
    frames(10);
    expectNear(w->transform().position(), {1, 0, 1});
    // The empty path is met in all ten frames and reported in one of them.
    EXPECT_EQ(log.count(LogLevel::Error, "Waypoints.waypoints"), 1);
    // A negative speed is refused once, and the character only turns.
    w->waypoints = {{1, 0, 9}};
    frames(10);
    // The walker was not switched on again after the point was added. The speed error counted
    // below shows that it took up the new path by itself, and -3 did not move it backwards.
    expectNear(w->transform().position(), {1, 0, 1});
    EXPECT_EQ(log.count(LogLevel::Error, "Waypoints.speed"), 1);
}
