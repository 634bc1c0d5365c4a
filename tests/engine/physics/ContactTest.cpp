/*
 * Checks the calls behaviours get when colliders meet and part, and the rules for which pairs may
 * meet at all. A test sets up objects, puts a Recorder on those that should listen, advances the
 * world and compares the recorded strings, such as "begin:Floor". Solid pairs report begin and
 * end, pairs with a trigger report enter and exit, and both objects of a pair are told. Layer
 * switches and ignored pairs are set on the world and take effect in the steps that follow.
 * Grabber changes the scene from inside a call, and Journal writes the calls of many objects into
 * one list to compare their order.
 */
#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Scene.h"

namespace sb::phystest {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, BeginAndEndArriveOnceEachOnBothObjects) {
    SceneObject* floor = ground("Floor");
    auto* floorLog = floor->addComponent<Recorder>();
    SceneObject* b = ball("Ball", {0, 2, 0});
    auto* ballLog = b->addComponent<Recorder>();
    seconds(2);
    // One entry after two seconds: a ball that goes on resting on the floor brings no further
    // begin.
    EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"begin:Floor"}));
    EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"begin:Ball"}));
    // For the ball the normal points from the floor towards it, and it hit the floor falling.
    const Contact& c = ballLog->lastContact;
    EXPECT_EQ(c.other, floor);
    EXPECT_EQ(c.ownCollider, b->getComponent<Collider3D>());
    EXPECT_EQ(c.collider, floor->getComponent<Collider3D>());
    EXPECT_GT(c.normal.y, 0.99f);
    // The ball falls, yet y is positive: this is the floor's velocity as seen from the ball.
    EXPECT_GT(c.relativeVelocity.y, 4.0f);
    EXPECT_NEAR(c.point.y, 0, 0.05f);
    // Each side gets its own view of the contact, so the floor's normal is the ball's turned
    // round.
    EXPECT_LT(floorLog->lastContact.normal.y, -0.99f);

    // Lifts the ball clear of the floor, and one step is enough for the end to arrive on both
    // sides.
    b->getComponent<RigidBody3D>()->setPosition({0, 5, 0});
    steps(1);
    EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"begin:Floor", "end:Floor"}));
    EXPECT_EQ(floorLog->calls, (std::vector<std::string>{"begin:Ball", "end:Ball"}));
}

TEST_F(ContactTest, TriggerReportsEnterOncePerEntryAndExitOnce) {
    SceneObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, false);
    zone->getComponent<BoxShape>()->isTrigger = true;
    auto* zoneLog = zone->addComponent<Recorder>();
    SceneObject* mover = box("Mover", {-5, 0, 0});
    // Kinematic, so the test alone places the mover and gravity does not pull it off its path.
    mover->getComponent<RigidBody3D>()->isKinematic = true;
    auto* moverLog = mover->addComponent<Recorder>();
    // Two passes through the zone, one step per 0.25 units.
    for (int pass = 0; pass < 2; ++pass) {
        // i runs up to and including 40, which takes x from -5 to -5 + 0.25 * 40 = 5, clear of the
        // zone at both ends.
        for (int i = 0; i <= 40; ++i) {
            mover->transform().setPosition({-5 + 0.25f * float(i), 0, 0});
            steps(1);
        }
        // Jumps back across the zone in a single step. The lists below hold one entry per pass, so
        // this jump must not count as another.
        mover->transform().setPosition({-5, 0, 0});
        steps(1);
    }
    std::vector<std::string> twice = {"enter:Mover", "exit:Mover", "enter:Mover", "exit:Mover"};
    EXPECT_EQ(zoneLog->calls, twice);
    EXPECT_EQ(moverLog->calls, (std::vector<std::string>{"enter:Zone", "exit:Zone", "enter:Zone", "exit:Zone"}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(ContactTest, TriggersBlockNothingAndTwoStaticCollidersNeverMeet) {
    SceneObject* floor = ground("Floor");
    floor->getComponent<BoxShape>()->isTrigger = true;
    auto* floorLog = floor->addComponent<Recorder>();
    SceneObject* still = box("Still", {0, 0, 0}, {1, 1, 1}, false); // static, inside the static trigger
    auto* stillLog = still->addComponent<Recorder>();
    SceneObject* b = ball("Ball", {3, 1, 0});
    seconds(1);
    EXPECT_LT(b->transform().position().y, -0.5f); // fell through
    // The trigger lets the ball through but still reports it.
    EXPECT_EQ(floorLog->count("enter:Ball"), 1);
    EXPECT_EQ(floorLog->count("enter:Still"), 0);
    // Both boxes are static and overlap from the start, and neither hears of the other.
    EXPECT_TRUE(stillLog->calls.empty());
}

// One pairing of layers, and whether the ball should come to rest on the floor with it.
struct LayerCase {
    const char* name;
    int ballLayer, floorLayer;
    bool lands;
};

class LayerTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerTest, SwitchedOffLayerPairsNeverCollide) {
    // Switched off in each case, so the cases that land show that the other pairings are left
    // alone.
    world.setLayerCollision(10, 10, false);
    SceneObject* floor = ground("Floor");
    floor->layer = GetParam().floorLayer;
    SceneObject* b = ball("Ball", {0, 1, 0});
    b->layer = GetParam().ballLayer;
    seconds(1);
    if (GetParam().lands) {
        // A ball of radius 0.5 resting on a floor whose top is at y = 0 has its centre at 0.5.
        EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    } else {
        EXPECT_LT(b->transform().position().y, -1.0f);
    }
    EXPECT_EQ(world.layersCollide(10, 10), false);
    EXPECT_EQ(world.layersCollide(9, 10), true);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTest,
                         ::testing::Values(LayerCase{"TenOnTen", 10, 10, false}, LayerCase{"NineOnTen", 9, 10, true},
                                           LayerCase{"TenOnZero", 10, 0, true}, LayerCase{"ZeroOnZero", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both balls start out touching the floor, so the changes have to break existing contacts and not
// just prevent new ones.
TEST_F(ContactTest, LayerSwitchAndIgnoreTakeEffectOnPairsAlreadyTouching) {
    SceneObject* floor = ground("Floor");
    floor->layer = 10;
    SceneObject* a = ball("OnTen", {0, 0.5f, 0});
    a->layer = 10;
    auto* aLog = a->addComponent<Recorder>();
    SceneObject* b = ball("Ignored", {3, 0.5f, 0});
    seconds(1);
    ASSERT_EQ(aLog->calls, (std::vector<std::string>{"begin:Floor"}));

    world.setLayerCollision(10, 10, false);
    world.ignoreCollision(*b->getComponent<Collider3D>(), *floor->getComponent<Collider3D>());
    // Asked with the two colliders the other way round: an ignored pair has no order.
    EXPECT_TRUE(world.collisionIgnored(*floor->getComponent<Collider3D>(), *b->getComponent<Collider3D>()));
    seconds(1);
    EXPECT_LT(a->transform().position().y, -1.0f);
    EXPECT_LT(b->transform().position().y, -1.0f);
    // Switching the layers off ends the contact with a proper end call, so a listener is not left
    // believing it still touches.
    EXPECT_EQ(aLog->calls, (std::vector<std::string>{"begin:Floor", "end:Floor"}));
}

// Pairs that stop being ignored meet again even when nothing moves: a weightless
// ball lying half in the floor, on a layer of its own, is pushed out once either
// the pair or its layers may meet again. Several balls change at once.
TEST_F(ContactTest, PairsThatMayMeetAgainAreFoundWithoutMoving) {
    SceneObject* floor = ground("Floor");
    std::vector<SceneObject*> balls;
    std::vector<Recorder*> logs;
    for (int i = 0; i < 4; ++i) {
        SceneObject* b = scene->createObject("Ball" + std::to_string(i));
        // With radius 0.5 and its centre at 0.2, each ball reaches 0.3 below the floor's top. The
        // balls are 2 apart and do not touch each other.
        b->transform().setPosition({float(i) * 2, 0.2f, 0});
        if (i >= 2) b->layer = 12;
        b->addComponent<RigidBody3D>()->useGravity = false;
        b->addComponent<SphereShape>()->radius = 0.5f;
        logs.push_back(b->addComponent<Recorder>());
        balls.push_back(b);
    }
    // Balls 2 and 3 are kept from the floor by their layer, balls 0 and 1 by the ignores that
    // follow.
    world.setLayerCollision(12, 0, false);
    for (int i = 0; i < 2; ++i)
        world.ignoreCollision(*balls[size_t(i)]->getComponent<Collider3D>(), *floor->getComponent<Collider3D>());
    steps(5);
    // Still at 0.2: while the pairs may not meet, the overlap pushes nothing.
    for (SceneObject* b : balls) EXPECT_NEAR(b->transform().position().y, 0.2f, 1e-3f) << b->name;
    for (int i = 0; i < 2; ++i)
        world.ignoreCollision(*balls[size_t(i)]->getComponent<Collider3D>(), *floor->getComponent<Collider3D>(), false);
    world.setLayerCollision(12, 0, true);
    steps(25);
    for (size_t i = 0; i < balls.size(); ++i) {
        EXPECT_GT(balls[i]->transform().position().y, 0.3f) << balls[i]->name;
        // Stops the test here if no call came, because front() on an empty vector is undefined.
        ASSERT_FALSE(logs[i]->calls.empty()) << balls[i]->name;
        EXPECT_EQ(logs[i]->calls.front(), "begin:Floor") << balls[i]->name;
    }
}

// An ignored pair is forgotten with either of its colliders, whether destroyed or
// disabled: a level that ignores pairs on every visit leaves the world as it found it.
TEST_F(ContactTest, IgnoredPairsLeaveWithTheirColliders) {
    SceneObject* floor = ground("Floor");
    Collider3D* floorCollider = floor->getComponent<Collider3D>();
    // Anything left over from one round would raise the count in the next.
    for (int round = 0; round < 3; ++round) {
        std::vector<SceneObject*> balls;
        for (int i = 0; i < 4; ++i) {
            balls.push_back(ball("B", {float(i) * 2, 0.5f, 0}));
            world.ignoreCollision(*balls.back()->getComponent<Collider3D>(), *floorCollider);
        }
        world.ignoreCollision(*balls[0]->getComponent<Collider3D>(), *balls[1]->getComponent<Collider3D>());
        steps(1);
        // Four pairs of a ball with the floor, plus the one between balls 0 and 1.
        EXPECT_EQ(world.ignoredPairCount(), 5);
        // Ball 2 is in one pair, so disabling its collider takes the count from 5 to 4 at once,
        // without a step.
        balls[2]->getComponent<Collider3D>()->setEnabled(false);
        EXPECT_EQ(world.ignoredPairCount(), 4);
        for (SceneObject* b : balls) scene->destroy(b);
        steps(1);
        EXPECT_EQ(world.ignoredPairCount(), 0) << "round " << round;
    }
}

TEST_F(ContactTest, DisabledColliderEndsItsContactsAndStopsColliding) {
    SceneObject* floor = ground("Floor");
    SceneObject* b = ball("Ball", {0, 0.5f, 0});
    auto* ballLog = b->addComponent<Recorder>();
    seconds(1);
    floor->getComponent<BoxShape>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"begin:Floor", "end:Floor"}));
    seconds(1);
    EXPECT_LT(b->transform().position().y, -1.0f);
    // Still two calls: falling through the disabled floor adds none.
    EXPECT_EQ(ballLog->calls.size(), 2u);
}

TEST_F(ContactTest, OnlyActiveAndEnabledBehavioursAreCalled) {
    ground("Floor");
    SceneObject* b = ball("Ball", {0, 1, 0});
    auto* on = b->addComponent<Recorder>();
    auto* off = b->addComponent<Recorder>();
    // Both recorders sit on the same object, so the enabled flag is all that sets them apart.
    off->setEnabled(false);
    seconds(1);
    EXPECT_EQ(on->calls.size(), 1u);
    EXPECT_TRUE(off->calls.empty());
}

TEST_F(ContactTest, ChildCollidersReportToTheirObjectAndTheBodysObject) {
    ground("Floor");
    SceneObject* body = scene->createObject("Body");
    body->transform().setPosition({0, 2, 0});
    body->addComponent<RigidBody3D>();
    auto* bodyLog = body->addComponent<Recorder>();
    SceneObject* foot = scene->createObject("Foot", &body->transform());
    // The body has no collider of its own; its child's box gives it its shape.
    foot->addComponent<BoxShape>();
    auto* footLog = foot->addComponent<Recorder>();
    seconds(2);
    EXPECT_EQ(bodyLog->calls, (std::vector<std::string>{"begin:Floor"}));
    EXPECT_EQ(footLog->calls, (std::vector<std::string>{"begin:Floor"}));
    // The body's behaviour can tell from ownCollider which part of it was hit.
    EXPECT_EQ(bodyLog->lastContact.ownCollider, foot->getComponent<Collider3D>());
}

TEST_F(ContactTest, ATriggerOnABodyNoticesWithoutBlockingOrMeetingItsOwnBody) {
    ground("Floor");
    SceneObject* body = box("Body", {0, 2, 0});
    auto* bodyLog = body->addComponent<Recorder>();
    SceneObject* sensor = scene->createObject("Sensor", &body->transform());
    sensor->transform().setLocalPosition({0, -0.5f, 0});
    auto* sensorShape = sensor->addComponent<SphereShape>();
    // The sphere's centre is 0.5 below the body's and its radius is 0.8, so it reaches 1.3 below
    // the body's centre and dips into the floor once the box rests.
    sensorShape->radius = 0.8f;
    sensorShape->isTrigger = true;
    auto* sensorLog = sensor->addComponent<Recorder>();
    seconds(2);
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.02f); // the trigger held nothing up
    EXPECT_EQ(sensorShape->attachedBody(), body->getComponent<RigidBody3D>());
    // The sphere overlaps its own body's box all the time, yet there is no "enter:Body".
    EXPECT_EQ(sensorLog->calls, (std::vector<std::string>{"enter:Floor"}));
    // The body's object hears both its solid contact and its trigger's overlap.
    EXPECT_EQ(bodyLog->count("begin:Floor"), 1);
    EXPECT_EQ(bodyLog->count("enter:Floor"), 1);
    EXPECT_EQ(bodyLog->calls.size(), 2u);
}

TEST_F(ContactTest, LayersAndIgnoresApplyToEachChildOfABody) {
    SceneObject* floor = ground("Floor");
    floor->layer = 10;
    SceneObject* table = scene->createObject("Table");
    table->transform().setPosition({0, 1, 0});
    table->addComponent<RigidBody3D>();
    SceneObject* legs[3];
    // The legs are 1 high and centred 0.5 below the table's origin. With the table at y = 1 their
    // feet stand exactly on the floor.
    Vec3 at[3] = {{-1, -0.5f, -1}, {1, -0.5f, -1}, {0, -0.5f, 1}};
    for (int i = 0; i < 3; ++i) {
        legs[i] = scene->createObject("Leg" + std::to_string(i), &table->transform());
        legs[i]->transform().setLocalPosition(at[i]);
        legs[i]->addComponent<BoxShape>()->size = {0.3f, 1, 0.3f};
    }
    legs[0]->layer = 10;
    seconds(1);
    EXPECT_NEAR(table->transform().position().y, 1, 0.02f); // three legs stand

    // Leg 0 stops meeting the floor by its layer, leg 1 by an ignore: only leg 2 holds.
    world.setLayerCollision(10, 10, false);
    world.ignoreCollision(*legs[1]->getComponent<Collider3D>(), *floor->getComponent<Collider3D>());
    seconds(2);
    // The legs' centres started at 0.5, so below 0 means they have sunk through the floor.
    EXPECT_LT(legs[0]->transform().position().y, 0);
    EXPECT_LT(legs[1]->transform().position().y, 0);
    // Leg 2 still meets the floor, so the table tips over it instead of falling as a whole.
    EXPECT_GT(legs[2]->transform().position().y, legs[0]->transform().position().y + 0.3f);
}

// Picks up whatever enters its trigger: makes the entering collider solid and
// carries its object; destroys the object named "Doomed" when that one enters.
class Grabber : public Behaviour {
public:
    void onTriggerEnter(Collider3D& other) override {
        if (other.object().name == "Doomed") {
            scene().destroy(&other.object());
            // Returns before the lines below, so the object just given up for destruction is not
            // also made solid and taken along.
            return;
        }
        // Changes the pair's kind while its own enter call is still running; the world has to cope
        // with that, and with the new parent set on the next line.
        other.isTrigger = false;
        other.transform().setParent(&transform());
        ++grabbed;
    }
    int grabbed = 0;
};

TEST_F(ContactTest, DestroyAndReparentInsideCallsAreSafe) {
    ground("Floor");
    SceneObject* carrier = box("Carrier", {-4, 0.5f, 0});
    auto* grabber = carrier->addComponent<Grabber>();
    SceneObject* duck = scene->createObject("Duck");
    duck->transform().setPosition({0, 0.5f, 0});
    duck->addComponent<SphereShape>()->isTrigger = true;
    SceneObject* doomed = scene->createObject("Doomed");
    doomed->transform().setPosition({2, 0.5f, 0});
    doomed->addComponent<SphereShape>()->isTrigger = true;
    auto* rb = carrier->getComponent<RigidBody3D>();
    for (int i = 0; i < 150; ++i) {
        // Set anew before each step, so that friction and the picked-up duck do not slow the
        // carrier. The y velocity is passed through so that gravity keeps its effect.
        rb->setVelocity({3, rb->velocity().y, 0});
        steps(1);
    }
    // One and not two: Doomed entered as well but was destroyed instead.
    EXPECT_EQ(grabber->grabbed, 1);
    EXPECT_EQ(duck->transform().parent(), &carrier->transform());
    // The duck has no body of its own. Under its new parent its collider counts as part of the
    // carrier's body.
    EXPECT_EQ(duck->getComponent<SphereShape>()->attachedBody(), rb);
    EXPECT_EQ(scene->find("Doomed"), nullptr);
    // The duck rides along as part of the carrier's shape.
    EXPECT_GT(duck->transform().position().x, 4.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// Records every call in the scene, in the order they arrive, into one shared list.
class Journal : public Behaviour {
public:
    // Not owned. Set it before the first step, since the calls use it unchecked, and keep the list
    // alive as long as the scene runs.
    std::vector<std::string>* out = nullptr;
    void onContactBegin(const Contact& c) override { out->push_back(object().name + " begin " + c.other->name); }
    void onContactEnd(const Contact& c) override { out->push_back(object().name + " end " + c.other->name); }
};

TEST(ContactOrder, TwoRunsOfTheSameSceneMatchExactly) {
    // There is no fixture here to manage the echo, so the test turns it off and on itself.
    Log::setEcho(false);
    auto run = [](std::vector<std::string>& calls, std::vector<Vec3>& finalPositions) {
        // Each run gets a fresh engine and world, so nothing can carry over from the first to the
        // second.
        Engine engine;
        PhysicsWorld world(engine);
        engine.addSystem(&world);
        Scene& scene = engine.startEmptyScene();
        SceneObject* floor = scene.createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<BoxShape>()->size = {20, 1, 20};
        floor->addComponent<Journal>()->out = &calls;
        std::vector<SceneObject*> boxes;
        for (int i = 0; i < 30; ++i) {
            SceneObject* o = scene.createObject("Box" + std::to_string(i));
            // Slightly offset, tilted boxes, so that the pile topples: box 4 starts at x = 0.6, y
            // = 4.2, z = 0.
            o->transform().setPosition({float(i % 3) * 0.6f, 1 + float(i) * 0.8f, float(i % 2) * 0.3f});
            o->transform().setEulerAngles({float(i) * 7, float(i) * 13, 0});
            o->addComponent<RigidBody3D>();
            o->addComponent<BoxShape>();
            o->addComponent<Journal>()->out = &calls;
            boxes.push_back(o);
        }
        for (int i = 0; i < 200; ++i) engine.frame(kStep);
        for (SceneObject* o : boxes) finalPositions.push_back(o->transform().position());
    };
    std::vector<std::string> callsA, callsB;
    std::vector<Vec3> endA, endB;
    run(callsA, endA);
    run(callsB, endB);
    EXPECT_GT(callsA.size(), 60u); // a pile that tumbled and touched a lot
    EXPECT_EQ(callsA, callsB);
    // Exact equality of floats on purpose: the same scene must give the same result to the last
    // bit, not nearly the same.
    EXPECT_EQ(endA, endB);
    Log::setEcho(true);
}

TEST_F(ContactTest, SwitchingATouchingTriggerToSolidEndsOneKindAndBeginsTheOther) {
    SceneObject* floor = ground("Floor");
    auto* shape = floor->getComponent<BoxShape>();
    shape->isTrigger = true;
    // With radius 0.5 at height 0.4 the ball overlaps the floor by 0.1 from the start, and without
    // gravity it stays there while the floor is a trigger.
    SceneObject* b = ball("Ball", {0, 0.4f, 0});
    b->getComponent<RigidBody3D>()->useGravity = false;
    auto* ballLog = b->addComponent<Recorder>();
    steps(2);
    shape->isTrigger = false;
    steps(2);
    // The exit comes before the begin, so at no time does the listener hold both kinds for one
    // pair.
    EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"enter:Floor", "exit:Floor", "begin:Floor"}));
}

// While nothing in the scene has a contact or trigger call, no pair is gathered.
// A listener that appears later hears the pairs touching then as beginning, a
// disabled one keeps the record going (so enabling it again brings no repeat),
// and once the last one is destroyed the record is dropped.
TEST_F(ContactTest, PairsAreGatheredOnlyWhileSomethingListens) {
    ground("Floor");
    SceneObject* zone = box("Zone", {0, 0.5f, 0}, {3, 3, 3}, false);
    zone->getComponent<BoxShape>()->isTrigger = true;
    SceneObject* b = ball("Ball", {0, 0.5f, 0});
    seconds(1);
    EXPECT_EQ(scene->calls(CallContacts).size(), 0u); // bodies and colliders do not listen
    EXPECT_EQ(world.touchingPairCount(), 0);

    auto* late = b->addComponent<Recorder>();
    steps(1);
    EXPECT_EQ(late->count("begin:Floor"), 1);
    EXPECT_EQ(late->count("enter:Zone"), 1);
    EXPECT_EQ(late->calls.size(), 2u);
    // The ball with the floor and the ball with the zone. The zone overlaps the floor too, but
    // both are static and do not count.
    EXPECT_EQ(world.touchingPairCount(), 2);

    late->setEnabled(false);
    steps(3);
    late->setEnabled(true);
    steps(3);
    // The record was kept up through the disabled steps, so the pairs are not new when the
    // recorder is enabled again.
    EXPECT_EQ(late->calls.size(), 2u);

    scene->destroy(late);
    steps(2);
    EXPECT_EQ(world.touchingPairCount(), 0);
    auto* again = b->addComponent<Recorder>();
    steps(1);
    // A dropped record means the same two touching pairs count as new for the next listener.
    EXPECT_EQ(again->calls.size(), 2u);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
} // namespace sb::phystest
