/*
 * Drives a real engine frame by frame and checks what behaviours, objects and transforms see.
 * Recorder behaviours write each callback they get into a journal shared by the whole program, as
 * "label:call". A test sets up an empty scene, steps time with engine.frame, and compares the
 * journal, the object counts or its weak references with what it expects. Frame lengths are picked
 * against the 0.02 s physics step, so they decide which calls can occur. The journal is cleared
 * between setup and the part under test, or earlier callbacks would be counted too.
 */
#include "CoreTestTypes.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sb;
using sbtest::journal;
using sbtest::Recorder;

namespace {
struct FrameTest : ::testing::Test {
    // The journal outlives a single test, so entries left by the previous one have to go before
    // anything is recorded here.
    void SetUp() override {
        journal().clear();
        Log::setEcho(false);
    }
    // GoogleTest builds a new fixture per test, so each one starts with its own engine and no
    // leftover physics time.
    Engine engine;
};

// Copies the list in order, leaving out entries that contain the needle anywhere, label included.
// A label holding the needle would therefore vanish with all its calls.
std::vector<std::string> without(const std::vector<std::string>& v, const std::string& needle) {
    std::vector<std::string> out;
    for (auto& s : v)
        if (s.find(needle) == std::string::npos) out.push_back(s);
    return out;
}
} // namespace

TEST_F(FrameTest, CallsComeInFrameOrder) {
    Scene& s = engine.startEmptyScene();
    SceneObject* root = s.createObject("Root");
    // With the root inactive, the recorders below can be added without being created yet. That
    // puts both creations into the single setActive(true) further down, where their order can be
    // checked.
    root->setActive(false);
    SceneObject* a = s.createObject("A", &root->transform());
    a->addComponent<Recorder>()->label = "a";
    SceneObject* b = s.createObject("B", &root->transform());
    b->addComponent<Recorder>()->label = "b";
    EXPECT_TRUE(journal().empty());
    // Activated in a running scene: creation then enable, object by object in scene order.
    root->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    journal().clear();
    engine.frame(0.02); // exactly one physics step
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:start", "b:start", "a:physics", "b:physics", "a:update",
                                                   "b:update", "a:late", "b:late"}));
}

TEST_F(FrameTest, PhysicsStepsFollowAccumulatedGameTime) {
    Scene& s = engine.startEmptyScene();
    s.createObject("A")->addComponent<Recorder>();
    auto steps = [&](double real) {
        journal().clear();
        engine.frame(real);
        int n = 0;
        for (auto& l : journal()) n += l == "r:physics";
        return n;
    };
    // Time left over carries into the next call. 0.01 s gives no step, another 0.01 s completes
    // 0.02 s and gives one, and 0.05 s gives two with 0.01 s remaining.
    EXPECT_EQ(steps(0.01), 0);
    EXPECT_EQ(steps(0.01), 1);
    EXPECT_EQ(steps(0.05), 2);
    // A time scale of zero stops game time, so even a long real frame adds nothing towards a step.
    engine.time().timeScale = 0;
    EXPECT_EQ(steps(0.1), 0);
    engine.time().timeScale = 1;
    // Real frame time is capped at 1/3 s.
    EXPECT_LE(steps(5.0), 17);
}

TEST_F(FrameTest, DisabledAndInactiveBehavioursGetNoFrameCalls) {
    Scene& s = engine.startEmptyScene();
    SceneObject* parent = s.createObject("P");
    SceneObject* child = s.createObject("C", &parent->transform());
    child->addComponent<Recorder>()->label = "c";
    engine.frame(1.0 / 60);
    journal().clear();
    parent->setActive(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:disable"}));
    EXPECT_FALSE(child->isVisible());
    journal().clear();
    engine.frame(1.0 / 60);
    EXPECT_TRUE(journal().empty());
    parent->setActive(true);
    // Creation happens once per behaviour, so switching the parent back on brings just the enable
    // call.
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:enable"}));
}

TEST_F(FrameTest, InactiveObjectsAreCreatedWhenFirstActivated) {
    Scene& s = engine.startEmptyScene();
    SceneObject* o = s.createObject("O");
    o->setActive(false);
    o->addComponent<Recorder>();
    EXPECT_TRUE(journal().empty());
    o->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"r:create", "r:enable"}));
}

TEST_F(FrameTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsTurnEmpty) {
    Scene& s = engine.startEmptyScene();
    SceneObject* o = s.createObject("O");
    SceneObject* c = s.createObject("Child", &o->transform());
    // After the frame the raw pointers dangle, so the later checks go through these references,
    // which turn empty when their target is deleted.
    Ref<SceneObject> ro(o), rc(c);
    Ref<Recorder> rr(c->addComponent<Recorder>());
    s.destroy(o);
    EXPECT_TRUE(ro);
    EXPECT_TRUE(o->isBeingDestroyed());
    EXPECT_TRUE(c->isBeingDestroyed());
    engine.frame(1.0 / 60);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rr);
    EXPECT_EQ(rr.get(), nullptr);
    EXPECT_EQ(s.objectCount(), 0u);
    EXPECT_EQ(journal().back(), "r:destroy");
}

TEST_F(FrameTest, DelayedDestroyWaitsGameTime) {
    Scene& s = engine.startEmptyScene();
    Ref<SceneObject> o(s.createObject("O"));
    s.destroy(o.get(), 0.5f);
    // Twenty frames make 0.33 s, short of the 0.5 s delay; the next twenty reach 0.67 s and pass
    // it.
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60);
    EXPECT_TRUE(o);
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60);
    EXPECT_FALSE(o);
}

// Many destroys in one frame, asked for at once, with a delay, and twice over (a
// child and its parent in both orders): each destroy call comes once, the objects
// that stay keep their order, and the destroyed ones' delayed calls never run.
TEST_F(FrameTest, ManyDestroysInOneFrameLeaveTheRestInOrder) {
    Scene& s = engine.startEmptyScene();
    SceneObject* parent = s.createObject("P");
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 8; ++i) {
        SceneObject* k = s.createObject("K" + std::to_string(i), &parent->transform());
        auto* r = k->addComponent<Recorder>();
        r->label = k->name;
        k->addComponent<Recorder>()->label = k->name + "b";
        s.createObject("G", &k->transform())->addComponent<Recorder>()->label = k->name + "g";
        kids.push_back(k);
    }
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 6; ++i) roots.push_back(s.createObject("R" + std::to_string(i)));
    engine.frame(1.0 / 60);
    journal().clear();
    // getComponent finds the first recorder, labelled like its object, so Ping is journalled as
    // "K1:Ping" and not "K1b:Ping". At 0.02 s it falls due in the second frame, since one frame
    // covers 0.0167 s.
    for (SceneObject* k : kids) k->getComponent<Recorder>()->invoke("Ping", 0.02f);
    // K0 and K2 now, K4 after a delay falling due next frame; K6 with its child first,
    // K7's child after it; the even roots.
    s.destroy(kids[0]);
    s.destroy(kids[2]);
    // Due at 0.005 s, K4 goes in the first frame, before its own Ping could run in the second.
    s.destroy(kids[4], 0.005f);
    s.destroy(&kids[6]->transform().children()[0]->object());
    s.destroy(kids[6]);
    s.destroy(kids[7]);
    s.destroy(&kids[7]->transform().children()[0]->object());
    s.destroy(kids[0]); // twice
    for (int i = 0; i < 6; i += 2) s.destroy(roots[size_t(i)]);
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    std::vector<std::string> left;
    for (SceneTransform* t : parent->transform().children()) left.push_back(t->object().name);
    EXPECT_EQ(left, (std::vector<std::string>{"K1", "K3", "K5"}));
    std::vector<std::string> rootsLeft;
    for (SceneTransform* t : s.roots()) rootsLeft.push_back(t->object().name);
    EXPECT_EQ(rootsLeft, (std::vector<std::string>{"P", "R1", "R3", "R5"}));
    // The parent, three remaining kids with one "G" child each, and three odd roots: 1 + 6 + 3 =
    // 10.
    EXPECT_EQ(s.objectCount(), 1u + 3 * 2 + 3);
    // The destroyed objects are gone by now, so they are looked up by name in the journal and not
    // through the kids pointers.
    for (int i : {0, 2, 4, 6, 7}) {
        const std::string k = "K" + std::to_string(i);
        for (const std::string& who : {k, k + "b", k + "g"})
            EXPECT_EQ(std::count(journal().begin(), journal().end(), who + ":destroy"), 1) << who;
        EXPECT_EQ(std::count(journal().begin(), journal().end(), k + ":Ping"), 0) << k;
    }
    for (int i : {1, 3, 5}) {
        const std::string k = "K" + std::to_string(i);
        EXPECT_EQ(std::count(journal().begin(), journal().end(), k + ":Ping"), 1) << k;
        EXPECT_EQ(std::count(journal().begin(), journal().end(), k + ":destroy"), 0) << k;
    }
}

TEST_F(FrameTest, BehavioursThatOverrideNothingCostNothing) {
    Scene& s = engine.startEmptyScene();
    auto* q = s.createObject("Q")->addComponent<sbtest::Quiet>();
    // A full 0.02 s makes the physics step run as well. An override that does nothing is found out
    // by being called once, so a shorter frame would leave HookPhysicsStep set.
    engine.frame(0.02);
    EXPECT_EQ(q->hooks() & (HookUpdate | HookLateUpdate | HookPhysicsStep), 0u);
}

TEST_F(FrameTest, SurvivorsMoveToTheNextScene) {
    Scene& s = engine.startEmptyScene("First");
    SceneObject* keep = s.createObject("Keep");
    keep->setSurvivesSceneChange(true);
    keep->addComponent<Recorder>()->label = "k";
    Ref<SceneObject> gone(s.createObject("Gone"));
    Ref<SceneObject> kept(keep);
    engine.startEmptyScene("Second");
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_EQ(kept->scene(), engine.activeScene());
    journal().clear();
    engine.frame(1.0 / 60);
    // The first scene never ran a frame, so the start call is still owed and arrives in the second
    // scene. Physics entries are filtered out to keep the check on the other calls.
    EXPECT_EQ(without(journal(), "physics"), (std::vector<std::string>{"k:start", "k:update", "k:late"}));
}

TEST_F(FrameTest, AWalkOverTheSceneMayCreateObjects) {
    Scene& s = engine.startEmptyScene();
    for (int i = 0; i < 3; ++i) s.createObject("Seed");
    int seen = 0;
    // Every object met makes a new root, as a listener spawning an effect would;
    // the walk stays valid and meets what was made before it ends.
    s.forEachObject([&](SceneObject& o) {
        ++seen;
        // Puffs create nothing themselves; without this test of the name the walk would meet new
        // objects forever.
        if (o.name == "Seed")
            for (int k = 0; k < 40; ++k) s.createObject("Puff");
    });
    EXPECT_EQ(seen, 3 + 3 * 40);
    EXPECT_EQ(s.roots().size(), 3u + 3 * 40);
}

TEST_F(FrameTest, ReparentingUnderItsOwnChildIsRefused) {
    LogCapture log;
    Scene& s = engine.startEmptyScene();
    SceneObject* a = s.createObject("A");
    SceneObject* b = s.createObject("B", &a->transform());
    // The refusal must leave the hierarchy as it was, with A still a root, and log one error.
    a->transform().setParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(FrameTest, WorldAndLocalTransformsAgree) {
    Scene& s = engine.startEmptyScene();
    SceneObject* p = s.createObject("P");
    p->transform().setLocalPosition({1, 2, 3});
    p->transform().setLocalEulerAngles({0, 90, 0});
    p->transform().setLocalScale({2, 2, 2});
    SceneObject* c = s.createObject("C", &p->transform());
    c->transform().setLocalPosition({0, 0, 1});
    // The child's offset (0, 0, 1) is doubled to (0, 0, 2), turned 90 degrees about y to (2, 0,
    // 0), then moved by (1, 2, 3) to give (3, 2, 3).
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 3, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    c->transform().changed = false;
    p->transform().setPosition({0, 0, 0});
    EXPECT_TRUE(c->transform().changed);
    // Passing true keeps the world pose: with the parent at the origin the child sits at x = 2
    // with scale 2, and both must survive as its own local values.
    c->transform().setParent(nullptr, true);
    EXPECT_NEAR(c->transform().position().x, 2, 1e-4);
    EXPECT_NEAR(c->transform().worldScale().x, 2, 1e-4);
}

TEST_F(FrameTest, ChangeCountSeesEveryChangeWhoeverClearsTheFlag) {
    Scene& s = engine.startEmptyScene();
    SceneObject* p = s.createObject("P");
    SceneObject* c = s.createObject("C", &p->transform());
    const uint64_t atCreation = c->transform().changeCount();
    EXPECT_GE(atCreation, 1u);
    // One reader clears the shared flag; a reader keeping the count still sees the change.
    c->transform().changed = false;
    p->transform().setLocalScale({2, 2, 2});
    c->transform().changed = false;
    EXPECT_EQ(c->transform().changeCount(), atCreation + 1);
    const uint64_t parentCount = p->transform().changeCount();
    c->transform().setLocalPosition({1, 0, 0});
    c->transform().setLocalEulerAngles({0, 0, 30});
    // One change came from the parent's scale and two from the child's own position and rotation,
    // hence three since creation.
    EXPECT_EQ(c->transform().changeCount(), atCreation + 3);
    EXPECT_EQ(p->transform().changeCount(), parentCount) << "a child's change leaves its parent alone";
    // Setting what it already has is no change (a mover pushing by zero, a body written back at rest).
    const uint64_t settled = c->transform().changeCount();
    c->transform().changed = false;
    c->transform().setLocalPosition({1, 0, 0});
    c->transform().setLocalEulerAngles({0, 0, 30});
    c->transform().translate({0, 0, 0});
    // Setting an equal value on the parent must not reach the child either, or its count would
    // rise here.
    p->transform().setLocalScale({2, 2, 2});
    EXPECT_EQ(c->transform().changeCount(), settled);
    EXPECT_FALSE(c->transform().changed);
}
