/*
 * Queues pointer presses, moves and releases on the engine's input and checks which behaviours
 * hear of them. The fixture puts a main camera in front of the scene, and its helpers turn a
 * collider into a screen position and run one physics step after a queued event. A Recorder on an
 * object then holds the calls that reached it, in order. Each test runs a step between building
 * its objects and its first press.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"

namespace sb::phystest {
namespace {

class PointerTest : public PhysicsTest {
protected:
    // The base constructor has to have set the scene, since it is used at once here. The camera
    // sits at z = -10 and looks along +z, so of two objects in line the one with the smaller z is
    // hit first. Without gravity, bodies do not fall away from where a test aims.
    PointerTest() {
        SceneObject* cam = scene->createObject("Camera");
        cam->transform().setPosition({0, 0, -10});
        camera = cam->addComponent<ViewCamera>();
        camera->isMain = true;
        engine.physics().gravity = {};
    }
    // Projects the centre of the collider's world bounds and drops the depth, which leaves a
    // position that a press can be queued at.
    Vec2 screenOf(const Collider3D& c) const {
        Vec3 s = camera->worldToScreen(c.boundsCenter());
        return {s.x, s.y};
    }
    // The event waits in the queue until a frame runs, so the step makes it arrive before this
    // returns. A press and a release made through these helpers land in separate frames.
    void press(Vec2 at) {
        engine.input().queuePointer(true, at);
        steps(1);
    }
    void release(Vec2 at) {
        engine.input().queuePointer(false, at);
        steps(1);
    }
    ViewCamera* camera = nullptr;
};

TEST_F(PointerTest, PressAndReleaseOnABoxReachItsBehaviours) {
    SceneObject* target = box("Target", {1, 2, 0}, {1, 1, 1}, false);
    auto* rec = target->addComponent<Recorder>();
    SceneObject* other = box("Other", {-3, 0, 0}, {1, 1, 1}, false);
    auto* otherRec = other->addComponent<Recorder>();
    steps(1);
    Vec2 at = screenOf(*target->getComponent<Collider3D>());
    press(at);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down"}));
    steps(3); // held: nothing more
    EXPECT_EQ(rec->calls.size(), 1u);
    release({0, 0}); // released anywhere: still the pressed object's
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(otherRec->calls.empty());

    press({5, 5}); // the corner of the screen: nothing there
    release({5, 5});
    EXPECT_EQ(rec->calls.size(), 2u);
    EXPECT_TRUE(otherRec->calls.empty());
}

TEST_F(PointerTest, ReleaseAfterThePressedObjectIsGoneIsSafe) {
    SceneObject* target = box("Target", {0, 0, 0}, {1, 1, 1}, false);
    target->addComponent<Recorder>();
    steps(1);
    press(screenOf(*target->getComponent<Collider3D>()));
    // The object goes while the pointer is still held on it. The step gives the destruction a
    // frame to take effect before the release is queued.
    scene->destroy(target);
    steps(1);
    release({0, 0});
    EXPECT_EQ(scene->find("Target"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(PointerTest, TriggersTakePressesUnlessTurnedOffAndCapturedPressesAreLeftAlone) {
    // The zone's front face is at z = -2.5 and the target's at z = -0.5, so the trigger covers the
    // target as seen from the camera.
    SceneObject* zone = box("Zone", {0, 0, -2}, {3, 3, 1}, false);
    zone->getComponent<BoxShape>()->isTrigger = true;
    auto* zoneRec = zone->addComponent<Recorder>();
    SceneObject* target = box("Target", {0, 0, 0}, {1, 1, 1}, false);
    auto* rec = target->addComponent<Recorder>();
    steps(1);
    Vec2 at = screenOf(*target->getComponent<Collider3D>());
    press(at);
    release(at);
    EXPECT_EQ(zoneRec->calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(rec->calls.empty());

    // The same screen position now reaches the target behind the zone.
    world.setPointerTriggers(QueryTriggers::Ignore);
    press(at);
    release(at);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up"}));

    // A press the interface took (marked before this world's turn) reaches nothing here.
    class Capture : public EngineSystem {
    public:
        explicit Capture(Input& i) : input(i) {}
        void physicsStep(float) override {
            if (input.pointerDown()) input.capturePointer();
        }
        Input& input;
    } capture(engine.input());
    // The engine is given the address of a local, so the system must be removed before the test
    // body ends; the engine outlives it.
    engine.addSystem(&capture);
    press(at);
    release(at);
    engine.removeSystem(&capture);
    // Still the two calls from the press before the capture.
    EXPECT_EQ(rec->calls.size(), 2u);
}

// A phone (or a browser frame at 30 fps) hands over the press together with the
// finger's first moves. The press belongs where the finger went down; the moves show
// from the next frame on, and a release in the same frame comes after them.
TEST_F(PointerTest, APressAndItsMovesInOneFrameHitWhereThePressWentDown) {
    // Notes the position that the input reports during the call itself, which is what gameplay
    // code would read there.
    class PressPosition : public Behaviour {
    public:
        std::vector<Vec3> seen;
        void onPointerDown() override { seen.push_back(input().pointerPosition()); }
    };
    SceneObject* target = box("Target", {0, 0, 0}, {1, 1, 1}, false);
    auto* rec = target->addComponent<Recorder>();
    auto* where = target->addComponent<PressPosition>();
    steps(1);
    const Vec2 at = screenOf(*target->getComponent<Collider3D>());
    // Differs from the press on both axes, so a coordinate taken from a move would show.
    const Vec2 away{at.x + 400, at.y + 300};
    struct Case {
        const char* name;
        bool releaseInTheFrame;
    };
    for (const Case c : {Case{"press and move", false}, Case{"press, moves and release", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same objects, so the lists have to start empty each time.
        rec->calls.clear();
        where->seen.clear();
        engine.input().queuePointer(true, at);
        engine.input().queuePointerMove({at.x + 100, at.y + 80});
        engine.input().queuePointerMove(away);
        if (c.releaseInTheFrame) engine.input().queuePointer(false, away);
        steps(1);
        EXPECT_EQ(rec->calls, (std::vector<std::string>{"down"}));
        ASSERT_EQ(where->seen.size(), 1u);
        EXPECT_FLOAT_EQ(where->seen[0].x, at.x);
        EXPECT_FLOAT_EQ(where->seen[0].y, at.y);
        EXPECT_TRUE(engine.input().pointerDown());
        steps(1); // the moves (and the release) of the press's frame
        EXPECT_FLOAT_EQ(engine.input().pointerPosition().x, away.x);
        EXPECT_FLOAT_EQ(engine.input().pointerPosition().y, away.y);
        // With no release queued the pointer is still down here. It has to be let go, or the next
        // case would begin with it held.
        if (!c.releaseInTheFrame) {
            EXPECT_TRUE(engine.input().pointerHeld());
            release(away);
        }
        EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up"}));
    }
    // A second press queued in the same frame as a release and a press is not lost.
    rec->calls.clear();
    engine.input().queuePointer(true, at);
    engine.input().queuePointer(false, at);
    engine.input().queuePointer(true, at);
    steps(3);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up", "down"}));
    release(at);
}

// The body's object has no collider of its own; the shape sits on a child. The press hits the
// child and is reported both there and on the object that holds the body.
TEST_F(PointerTest, APressOnAChildColliderReachesTheBodysObjectToo) {
    SceneObject* body = scene->createObject("Body");
    body->addComponent<RigidBody3D>();
    auto* bodyRec = body->addComponent<Recorder>();
    SceneObject* childCollider = scene->createObject("ChildCollider", &body->transform());
    childCollider->transform().setLocalPosition({0, 1, 0});
    childCollider->addComponent<SphereShape>();
    auto* childRec = childCollider->addComponent<Recorder>();
    steps(1);
    Vec2 at = screenOf(*childCollider->getComponent<Collider3D>());
    press(at);
    release(at);
    EXPECT_EQ(childRec->calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(bodyRec->calls, (std::vector<std::string>{"down", "up"}));
}

TEST_F(PointerTest, ABoxResizedAtRunTimeTakesPressesAndQueriesAtItsNewSize) {
    SceneObject* o = box("Grabbed", {0, 0, 0});
    auto* rec = o->addComponent<Recorder>();
    auto* shape = o->getComponent<BoxShape>();
    auto* body = o->getComponent<RigidBody3D>();
    steps(1);
    // A drift of 0.01 units a step, so that a velocity lost in the resize would show.
    body->setVelocity({0.5f, 0, 0});
    // 1.5 units to the right of the centre: off the unit box, on a box 4 wide.
    const Vec3 edge = body->position() + Vec3{1.5f, 0, 0};
    Vec2 at;
    {
        Vec3 s = camera->worldToScreen(edge);
        at = {s.x, s.y};
    }
    press(at);
    release(at);
    EXPECT_TRUE(rec->calls.empty());

    const Vec3 before = body->position();
    // At width 4 the box reaches 2 units from its centre, past the 1.5 aimed at; at width 1 it
    // reached only 0.5.
    shape->setSize({4, 1, 1});
    RaycastHit hit;
    EXPECT_TRUE(world.raycast(edge + Vec3{0, 0, -5}, {0, 0, 1}, hit)) << "a query right after sees it";
    {
        // The body has drifted since the first aim, so the position is worked out again from where
        // it is now.
        Vec3 s = camera->worldToScreen(body->position() + Vec3{1.5f, 0, 0});
        at = {s.x, s.y};
    }
    press(at);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down"}));
    // One step ran inside press: 0.02 s at 0.5 units a second moves the body by 0.01.
    EXPECT_NEAR(body->position().x, before.x + kStep * 0.5f, 1e-4f) << "the rebuilt body keeps its place";
    EXPECT_NEAR(body->velocity().x, 0.5f, 1e-4f) << "and its velocity";
    EXPECT_NEAR(shape->boundsSize().x, 4, 1e-5f);

    // Shrunk while the press is held: the release still goes to the pressed object although the
    // pointer is now off it, and the press after that misses.
    shape->setSize({1, 1, 1});
    release(at);
    press(at);
    release(at);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up"})) << "back at its size, the edge is missed again";
}

} // namespace
} // namespace sb::phystest
