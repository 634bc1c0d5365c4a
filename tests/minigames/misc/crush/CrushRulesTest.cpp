// The crush behaviours in a small physics world: pieces broken by crushers and
// by direct calls, dust on the fourth crush, the press, and ragdolls.
#include "minigames/misc/crush/CollisionShatter.h"
#include "minigames/misc/crush/Jolvex_Piece.h"
#include "minigames/misc/crush/Jolvex_Press.h"
#include "minigames/misc/crush/Ragdoll.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/render/MeshFilterRef.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace sb {
namespace {

// Sets up a floor, a dust template and helpers for breakable pieces and a falling slab, then
// crushes pieces by direct calls, by contact and with a press, and last switches a ragdoll between
// kinematic and falling. A crush works in two stages: Shatter marks the piece at once, and the
// next frame replaces it with smaller pieces or dust, so tests run a frame before looking for what
// it left. Ref handles show whether an object is gone, and the captured log counts error lines.
constexpr double kStep = 0.02; // one frame of this length runs exactly one physics step

// gtest builds a new fixture object for each test, so no scene is shared between tests. Members
// are initialised in declaration order before the constructor body runs: world must stay above
// engine, which is taken from it.
class CrushTest : public ::testing::Test {
protected:
    CrushTest() {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Crush");
        // The dust is adopted as a template, not created in the scene, so dustCount() stays 0
        // until a piece turns to dust.
        std::vector<std::unique_ptr<SceneObject>> tree;
        tree.push_back(std::make_unique<SceneObject>("Dust"));
        tree.back()->tag = "Dust";
        dust = scene->adoptTemplate(std::move(tree));
        SceneObject* floor = scene->createObject("Floor");
        // One unit thick and centred at -0.5, the floor has its top at y = 0, so a unit piece
        // placed at y = 0.5 starts out resting on it.
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<BoxShape>()->size = {40, 1, 40};
    }
    ~CrushTest() override { Log::setEcho(true); }

    // `times` is the number of crushes the piece has already had: with 3, the next one is the
    // fourth and gives dust instead of pieces. With `withMesh` false there is a collider and a
    // body but nothing to cut.
    SceneObject* piece(const char* name, Vec3 at, int times = 0, bool withMesh = true) {
        SceneObject* o = scene->createObject(name);
        o->tag = "Piece";
        o->transform().setPosition(at);
        if (withMesh) o->addComponent<MeshFilterRef>()->setMesh(makeBox({1, 1, 1}));
        o->addComponent<BoxShape>();
        o->addComponent<RigidBody3D>();
        auto* p = o->addComponent<Jolvex_Piece>();
        p->shatterDust = dust;
        p->shatterTimes = times;
        return o;
    }

    // A heavy slab falling from `height` onto whatever is below it.
    SceneObject* crusher(Vec3 at, Vec3 size = {3, 0.4f, 3}) {
        SceneObject* o = scene->createObject("Crusher");
        o->transform().setPosition(at);
        o->addComponent<BoxShape>()->size = size;
        o->addComponent<RigidBody3D>()->mass = 50;
        auto* c = o->addComponent<CollisionShatter>();
        c->onShatter.addListener([this](SceneObject* p) { shattered.emplace_back(p); });
        return o;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) engine.frame(kStep);
    }

    std::vector<Jolvex_Piece*> pieces() const { return scene->findObjectsOfType<Jolvex_Piece>(); }
    size_t dustCount() const { return scene->findAllWithTag("Dust").size(); }

    LogCapture log;
    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
    SceneObject* dust = nullptr;
    std::vector<Ref<SceneObject>> shattered;
};

TEST_F(CrushTest, ThreeBreaksWithMoreStepsEachThenDust) {
    struct Case {
        int timesAfter, steps;
    };
    // For these counts the steps are the count plus two: 1 gives 3, 2 gives 4, 3 gives 5.
    for (Case c : {Case{1, 3}, Case{2, 4}, Case{3, 5}}) EXPECT_EQ(Jolvex_Piece::cuttingSteps(c.timesAfter), c.steps);

    // One line of descent: whole, broken three times, each time a piece of the
    // last break crushed again, then dust.
    SceneObject* current = piece("Melon", {0, 0.5f, 0});
    for (int times = 1; times <= 3; ++times) {
        Ref<SceneObject> before(current);
        Jolvex_Piece* crushing = current->getComponent<Jolvex_Piece>();
        crushing->Shatter();
        // The flag and the counter change inside Shatter itself, while the whole piece is still in
        // the scene. The parts that replace it a frame later start from the same count.
        EXPECT_TRUE(crushing->crushed());
        EXPECT_EQ(crushing->shatterTimes, times);
        EXPECT_TRUE(pieces().size() == 1) << "the pieces come in the next frame";
        run(1);
        EXPECT_FALSE(before) << "break " << times;
        const std::vector<Jolvex_Piece*> made = pieces();
        ASSERT_FALSE(made.empty()) << "break " << times;
        ASSERT_LE(made.size(), 3u) << "only the largest pieces carry on";
        for (Jolvex_Piece* p : made) {
            EXPECT_EQ(p->shatterTimes, times);
            EXPECT_EQ(p->shatterDust.get(), dust);
            EXPECT_EQ(p->object().tag, "Piece");
            EXPECT_NE(p->object().getComponent<RigidBody3D>(), nullptr);
        }
        // Keep one, so that the next crush follows one piece.
        for (size_t i = 1; i < made.size(); ++i) scene->destroy(&made[i]->object());
        // This is the one piece not destroyed above. The frame run after it carries out those
        // removals, so the next pass again starts with a single piece, as its size check expects.
        current = &made[0]->object();
        run(1);
    }
    const Vec3 at = current->transform().position();
    Ref<SceneObject> last(current);
    current->getComponent<Jolvex_Piece>()->Shatter();
    run(1);
    EXPECT_FALSE(last);
    const std::vector<SceneObject*> puffs = scene->findAllWithTag("Dust");
    ASSERT_EQ(puffs.size(), 2u);
    for (SceneObject* d : puffs) {
        EXPECT_LT(Vec3::distance(d->transform().position(), at), 1e-4f);
        EXPECT_EQ(d->transform().rotation(), Quat{});
    }
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(CrushTest, AFourthCrushByTheSlabLeavesTwoDustEvenThroughTwoContacts) {
    // Two colliders on the piece: the slab lands on both in the same step.
    SceneObject* p = piece("Cup", {0, 0.5f, 0}, 3);
    // The unit cube is split along z into two halves, -0.5 to 0 and 0 to 0.5, with tops at the
    // same height, so a flat slab meets both together.
    p->getComponent<BoxShape>()->size = {1, 1, 0.5f};
    p->getComponent<BoxShape>()->center = {0, 0, -0.25f};
    auto* second = p->addComponent<BoxShape>();
    second->size = {1, 1, 0.5f};
    second->center = {0, 0, 0.25f};
    Ref<SceneObject> cup(p);
    crusher({0, 2.5f, 0});
    run(90);
    EXPECT_FALSE(cup);
    // Counting each contact as a crush would give four puffs and two events; two puffs and one
    // event show that the second contact was ignored.
    EXPECT_EQ(dustCount(), 2u);
    EXPECT_EQ(shattered.size(), 1u);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(CrushTest, ACrusherBreaksThePieceAndLeavesTheOrdinaryObject) {
    // The vase spans x from -1.3 to -0.3 and the crate from 0.3 to 1.3, both under a slab that
    // covers -2 to 2. The crate differs in having neither the Piece tag nor a Jolvex_Piece.
    Ref<SceneObject> vase(piece("Vase", {-0.8f, 0.5f, 0}));
    SceneObject* crate = scene->createObject("Crate");
    crate->transform().setPosition({0.8f, 0.5f, 0});
    crate->addComponent<MeshFilterRef>()->setMesh(makeBox({1, 1, 1}));
    crate->addComponent<BoxShape>();
    crate->addComponent<RigidBody3D>();
    Ref<SceneObject> crateRef(crate);
    crusher({0, 2.5f, 0}, {4, 0.4f, 2});
    // Stops in the frame the vase disappears, so the ten frames that follow are counted from the
    // break and not from the start of the fall.
    for (int i = 0; i < 90 && vase; ++i) run(1);
    EXPECT_FALSE(vase);
    run(10); // less than a fresh piece's grace: the slab still lies on them
    ASSERT_TRUE(crateRef);
    EXPECT_FALSE(crateRef->isBeingDestroyed());
    EXPECT_EQ(shattered.size(), 1u);
    // The pieces of the vase appeared inside the crusher that broke it, and
    // were not broken again at once.
    const std::vector<Jolvex_Piece*> made = pieces();
    ASSERT_FALSE(made.empty());
    for (Jolvex_Piece* piece : made) EXPECT_EQ(piece->shatterTimes, 1);
    EXPECT_EQ(dustCount(), 0u);
}

TEST_F(CrushTest, ASawThatKeepsCuttingBreaksWhatStillTouchesItOnceItIsNoLongerFresh) {
    for (bool keepCutting : {false, true}) {
        SCOPED_TRACE(keepCutting ? "keeps cutting" : "cuts on contact only");
        // A blade lying still under the piece: the piece settles on it, breaks,
        // and its pieces fall onto the blade and stay on it.
        SceneObject* blade = scene->createObject("Blade");
        // The blade's top is at 0.2 and the piece's underside at 0.25, so it drops only 0.05. With
        // two crushes behind it, the first contact leaves pieces of count 3, and one more crush
        // turns each of those to dust.
        blade->transform().setPosition({0, 0.1f, 0});
        blade->addComponent<BoxShape>()->size = {4, 0.2f, 4};
        auto* saw = blade->addComponent<CollisionShatter>();
        saw->keepCutting = keepCutting;
        saw->onShatter.addListener([this](SceneObject* p) { shattered.emplace_back(p); });
        piece("Loaf", {0, 0.75f, 0}, 2);
        run(120);
        EXPECT_EQ(pieces().empty(), keepCutting);
        // At two puffs for a piece, four is the least that two pieces can leave.
        if (keepCutting) EXPECT_GE(dustCount(), 4u) << "each piece of the break went to dust";
        else EXPECT_EQ(dustCount(), 0u);
        for (Jolvex_Piece* p : pieces()) scene->destroy(&p->object());
        for (SceneObject* d : scene->findAllWithTag("Dust")) scene->destroy(d);
        scene->destroy(blade);
        shattered.clear();
        run(1);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(CrushTest, TheLiftedPressBreaksThePiecesAgainOnTheNextDrop) {
    piece("Box", {0, 0.5f, 0});
    SceneObject* o = scene->createObject("Press");
    o->transform().setPosition({0, 2.2f, 0});
    o->addComponent<BoxShape>()->size = {3, 0.4f, 3};
    o->addComponent<RigidBody3D>()->isKinematic = true;
    o->addComponent<CollisionShatter>();
    auto* press = o->addComponent<Jolvex_Press>();
    // The underside starts at 2.0, and a stroke of 1.6 brings it down to 0.4, well below the top
    // of the unit box at 1.
    press->stroke = 1.6f;
    int drops = 0, lifts = 0;
    press->onDrop.addListener([&] { ++drops; });
    press->onLifted.addListener([&] { ++lifts; });
    run(1);

    press->Drop();
    press->Drop(); // on its way: ignored
    EXPECT_EQ(drops, 1);
    run(150);
    EXPECT_EQ(lifts, 1);
    EXPECT_EQ(press->phase, Jolvex_Press::Phase::Ready);
    EXPECT_NEAR(o->transform().position().y, 2.2f, 1e-3f);
    std::vector<Jolvex_Piece*> made = pieces();
    ASSERT_FALSE(made.empty());
    for (Jolvex_Piece* p : made) EXPECT_EQ(p->shatterTimes, 1);

    press->Drop();
    run(150);
    EXPECT_EQ(lifts, 2);
    int again = 0;
    // The comparison adds 1 for each piece at its second crush. Pieces lying lower than the press
    // reaches are not hit, so one is enough.
    for (Jolvex_Piece* p : pieces()) again += p->shatterTimes == 2;
    EXPECT_GT(again, 0) << "the second drop breaks the pieces it lands on";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(CrushTest, APieceWithoutAMeshStaysWholeWithOneErrorLine) {
    SceneObject* o = piece("Ghost", {0, 0.5f, 0}, 0, false);
    Ref<SceneObject> ghost(o);
    auto* p = o->getComponent<Jolvex_Piece>();
    p->Shatter();
    run(1);
    ASSERT_TRUE(ghost);
    EXPECT_FALSE(ghost->isBeingDestroyed());
    EXPECT_EQ(p->shatterTimes, 0);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Ghost"), 1);
}

TEST_F(CrushTest, APieceWithoutDustIsReportedOnceForAllItBreaksInto) {
    SceneObject* o = piece("Plain", {0, 0.5f, 0}, 2);
    // The pieces take over this empty reference from the object they came from. Starting at 2, the
    // first crush makes pieces of count 3, and only the next one needs the dust.
    o->getComponent<Jolvex_Piece>()->shatterDust = Ref<SceneObject>();
    o->getComponent<Jolvex_Piece>()->Shatter();
    run(2);
    const std::vector<Jolvex_Piece*> made = pieces();
    ASSERT_GE(made.size(), 2u);
    for (Jolvex_Piece* p : made) p->Shatter(); // to dust, without any
    run(1);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(dustCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "shatterDust"), 1);
}

TEST_F(CrushTest, APressThatWouldNeverStopIsRefusedWithOneLine) {
    struct Case {
        const char* field;
        float stroke, dropSpeed, liftSpeed;
    };
    // Ordered comparisons with NaN are false, so a check such as stroke < 0 does not catch it; it
    // needs a row of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Case c : {Case{"stroke", -1, 16, 4}, Case{"dropSpeed", 2, 0, 4}, Case{"liftSpeed", 2, 16, -3},
                   Case{"stroke", nan, 16, 4}}) {
        SCOPED_TRACE(c.field);
        log.clear();
        SceneObject* o = scene->createObject("Press");
        o->transform().setPosition({5, 3, 5});
        o->addComponent<BoxShape>();
        o->addComponent<RigidBody3D>()->isKinematic = true;
        auto* press = o->addComponent<Jolvex_Press>();
        press->stroke = c.stroke;
        press->dropSpeed = c.dropSpeed;
        press->liftSpeed = c.liftSpeed;
        run(1);
        press->Drop();
        run(30);
        EXPECT_EQ(press->phase, Jolvex_Press::Phase::Ready);
        EXPECT_EQ(o->transform().position().y, 3);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_EQ(log.count(LogLevel::Error, c.field), 1);
        scene->destroy(o);
        run(1);
    }
}

// Adds a four-part character to the crush world; the base constructor has already made the scene
// when this one runs. The tests rely on the order of `parts`: 0 hips, 1 head, 2 arm, 3 spare.
class RagdollTest : public CrushTest {
protected:
    // A character: hips with a body and a collider, a head and an arm below it,
    // and a spare arm switched off.
    RagdollTest() {
        root = scene->createObject("Character");
        root->transform().setPosition({0, 3, 0});
        for (const char* name : {"Hips", "Head", "Arm", "SpareArm"}) {
            SceneObject* part = scene->createObject(name, &root->transform());
            // parts.size() is read before the part is added, so the heights are 0, 0.6, 1.2 and
            // 1.8 above the root. Boxes of 0.5 at that spacing leave gaps of 0.1 and do not
            // overlap.
            part->transform().setLocalPosition({0, float(parts.size()) * 0.6f, 0});
            part->addComponent<BoxShape>()->size = {0.5f, 0.5f, 0.5f};
            part->addComponent<RigidBody3D>();
            parts.push_back(part);
        }
        spare = parts[3];
        spare->setActive(false);
        ragdoll = root->addComponent<Ragdoll>();
        ragdoll->root = root;
    }

    // Inert means a kinematic body and a trigger collider on the three active parts. The inactive
    // spare must have both off in either state, since the ragdoll passes over it.
    void expectInert(bool inert) {
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(parts[i]->getComponent<RigidBody3D>()->isKinematic, inert) << parts[i]->name;
            EXPECT_EQ(parts[i]->getComponent<BoxShape>()->isTrigger, inert) << parts[i]->name;
        }
        EXPECT_FALSE(spare->getComponent<RigidBody3D>()->isKinematic);
        EXPECT_FALSE(spare->getComponent<BoxShape>()->isTrigger);
    }

    SceneObject* root = nullptr;
    SceneObject* spare = nullptr;
    std::vector<SceneObject*> parts;
    Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, InertFromTheFirstFrameThenFallsWhenActivatedAndBack) {
    run(1);
    expectInert(true);
    run(30);
    EXPECT_NEAR(parts[0]->transform().position().y, 3, 1e-4f) << "kinematic: gravity does not move it";

    ragdoll->ActivateRagdoll();
    expectInert(false);
    run(30);
    EXPECT_LT(parts[0]->transform().position().y, 2.5f) << "handed to physics, it falls";

    ragdoll->DeactivateRagdoll();
    expectInert(true);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(RagdollTest, ADisabledColliderAndAMissingRootAreLeftAlone) {
    BoxShape* headShape = parts[1]->getComponent<BoxShape>();
    // Switched off before the first frame, when the ragdoll makes its parts inert. The collider is
    // skipped, yet the body on the same part still becomes kinematic.
    headShape->setEnabled(false);
    run(1);
    EXPECT_FALSE(headShape->isTrigger);
    EXPECT_TRUE(parts[1]->getComponent<RigidBody3D>()->isKinematic);

    ragdoll->root = Ref<SceneObject>();
    ragdoll->ActivateRagdoll();
    ragdoll->DeactivateRagdoll();
    // Still kinematic from the first frame: without a root, ActivateRagdoll changes nothing. The
    // two calls share one error line.
    EXPECT_TRUE(parts[0]->getComponent<RigidBody3D>()->isKinematic);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "root"), 1);
}

} // namespace
} // namespace sb
