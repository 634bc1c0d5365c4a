// The bomb level's rules on small worlds made in the test, with real physics: the
// blast, the ragdoll switch, the item button, the gems and the avatars.
#include "app/GameWorld.h"
#include "controls/DragMouseToMove.h"
#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ViewCamera.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/ragdoll/RagdollBlender.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/LineStripRef.h"
#include "minigames/misc/bomb/Moxa_Avatar.h"
#include "minigames/misc/bomb/Moxa_Gem.h"
#include "minigames/misc/bomb/Moxa_ItemButton.h"
#include "minigames/misc/bomb/Moxa_Player.h"
#include "minigames/misc/bomb/Moxa_Ragdoll.h"
#include "tests/engine/ragdoll/RagdollRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace sb;

namespace {

constexpr float kRadius = 5;
// Force at the bomb's centre, falling in a straight line to nothing at kRadius. Over a step of
// 0.02 s a body of mass 1 gains 10 at the centre, 500 * 0.6 * 0.02 = 6 at distance 2, and 0 at
// distance 5.
constexpr float kPower = 500;

// Each test gets a fresh world with one main camera and one effect template. Explode() switches
// ragdolls at once, but the speed it gives shows only after the next physics step, so the tests
// call frames(1) before they read velocities.
class BombRules : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        world = std::make_unique<GameWorld>(GameWorldOptions::physicsOnly());
        scene = &world->engine().startEmptyScene("Bomb");
        world->engine().physics().gravity = {0, 0, 0}; // pushes are read without gravity unless a test wants it
        SceneObject* cam = scene->createObject("Main Camera");
        cam->transform().setPosition({0, 0, -20});
        cam->addComponent<ViewCamera>()->isMain = true;
        fx = scene->createObject("Boom");
        // The template is an active object in the scene, kept far below the action. Copies carry
        // the same name, so tests tell them apart by comparing addresses with fx, and
        // count("Boom") includes the template.
        fx->transform().setPosition({0, -100, 0});
    }
    void TearDown() override {
        // The world goes first, while the log is still quiet. Echo is a global setting and has to
        // be put back for the tests that follow.
        world.reset();
        Log::setEcho(true);
    }
    void frames(int n) { world->frames(n); }

    // A bomb at `at`: drag, blast behaviour, a visible body and the radius line.
    Moxa_Player* bomb(Vec3 at, bool withEffect = true) {
        SceneObject* o = scene->createObject("Bomb");
        // Assembled while inactive and switched on at the end, so that the components come alive
        // with their references, radius and power already set.
        o->setActive(false);
        o->transform().setPosition(at);
        SceneObject* mesh = scene->createObject("Mesh", &o->transform());
        // The visible body sits half a unit above the bomb's root. The effect test relies on this
        // offset to tell the two positions apart.
        mesh->transform().setLocalPosition({0, 0.5f, 0});
        SceneObject* ring = scene->createObject("Ring", &o->transform());
        ring->addComponent<LineStripRef>();
        ring->addComponent<CircleOutline>();
        o->addComponent<DragMouseToMove>();
        auto* p = o->addComponent<Moxa_Player>();
        p->bombMesh = Ref<SceneTransform>(&mesh->transform());
        p->line = Ref<LineStripRef>(ring->getComponent<LineStripRef>());
        p->radius = kRadius;
        p->power = kPower;
        // Without this the list stays empty, which is the case the empty effect list test needs.
        if (withEffect) p->explosions = {Ref<SceneObject>(fx)};
        o->setActive(true);
        return p;
    }
    // With gravity off, such a body stays exactly where it is put until something pushes it, so
    // its later speed can be read as the blast's alone.
    SceneObject* body(const std::string& name, Vec3 at, float mass = 1) {
        SceneObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        o->addComponent<RigidBody3D>()->mass = mass;
        o->addComponent<SphereShape>()->radius = 0.3f;
        return o;
    }
    // A character of the ragdoll rig with the bomb level's switch on its root.
    Moxa_Ragdoll* character(Vec3 at) {
        RagdollBlender* r = ragtest::buildRig(*scene, "Guy", at);
        return r->object().addComponent<Moxa_Ragdoll>();
    }
    // Counts inactive objects too, so a switched-off template adds one. Objects already marked for
    // destruction are left out, even if they have not been removed from the scene yet.
    int count(const std::string& name) const {
        int n = 0;
        scene->forEachObject([&](SceneObject& o) { n += o.name == name && !o.isBeingDestroyed(); });
        return n;
    }
    // The speed one push of the bomb's force gives a body of `mass` at `distance`, in one physics step.
    static float pushSpeed(float distance, float mass = 1) { return kPower * (1 - distance / kRadius) * 0.02f / mass; }

    // Built with the fixture, before SetUp() makes the world, so messages from start-up are
    // captured as well. Error counts in a test therefore cover its whole run unless it clears the
    // log.
    LogCapture log;
    std::unique_ptr<GameWorld> world;
    // This pointer and fx point into the world and are no longer valid once TearDown() has reset
    // it.
    Scene* scene = nullptr;
    SceneObject* fx = nullptr;
};

TEST_F(BombRules, TheBlastPushesBodiesAwayWithLinearFalloffAndStopsThemFirst) {
    SceneObject* still = body("Still", {2, 0, 0});
    SceneObject* moving = body("Moving", {-2, 0, 0});
    // At distance 6 the falloff formula would give 10 * (1 - 6 / 5) = -2, a pull towards the bomb.
    // The body has to be left out by the radius, not merely pushed weakly.
    SceneObject* far = body("Far", {0, 0, 6});
    Moxa_Player* b = bomb({0, 0, 0});
    frames(1);
    moving->getComponent<RigidBody3D>()->setVelocity({0, 0, 15});
    frames(1);
    // Read before the blast, because the push is worked out from where the body is at that moment:
    // after one step at speed 15 it is near (-2, 0, 0.3).
    const Vec3 movingAt = moving->transform().position();
    ASSERT_GT(movingAt.z, 0.2f) << "on its way";
    b->Explode();
    frames(1); // one physics step of 0.02 s
    Vec3 vs = still->getComponent<RigidBody3D>()->velocity();
    Vec3 vm = moving->getComponent<RigidBody3D>()->velocity();
    // Distance 2 gives a speed of 6.
    EXPECT_NEAR(vs.x, pushSpeed(2), 0.05f);
    EXPECT_NEAR(vs.y, 0, 1e-3f) << "no upward modifier";
    // Straight away from the bomb at the push's speed: the old motion was stopped first.
    const Vec3 expected = movingAt.normalized() * pushSpeed(movingAt.length());
    // From (-2, 0, 0.3) the distance is about 2.02 and the speed about 5.96, so roughly -5.89
    // along x and 0.88 along z. Had the old motion been kept, z would be near 15.9.
    EXPECT_NEAR(vm.x, expected.x, 0.05f);
    EXPECT_NEAR(vm.z, expected.z, 0.05f);
    EXPECT_EQ(far->getComponent<RigidBody3D>()->velocity(), (Vec3{0, 0, 0})) << "outside the radius";
    // At least one line for each of the two bodies in range.
    EXPECT_GE(log.count(LogLevel::Info, "velocity (0, 0, 0)"), 2) << "each stop is written to the log";
}

TEST_F(BombRules, AColliderWithoutItsOwnBodyIsIgnoredEvenUnderAParentThatHasOne) {
    // The parent's body sits outside the blast; its child collider reaches into it.
    SceneObject* parent = body("Parent", {0, 0, 8});
    SceneObject* arm = scene->createObject("Arm", &parent->transform());
    // World z is 8 - 7 = 1, so the box spans 0.5 to 1.5, well inside the radius of 5, while the
    // parent's own sphere starts at 7.7.
    arm->transform().setLocalPosition({0, 0, -7});
    arm->addComponent<BoxShape>()->size = {1, 1, 1};
    SceneObject* own = body("Own", {1, 0, 0});
    frames(1);
    Moxa_Player* b = bomb({0, 0, 0});
    frames(1);
    b->Explode();
    frames(1);
    EXPECT_EQ(parent->getComponent<RigidBody3D>()->velocity(), (Vec3{0, 0, 0}));
    // Shows that the blast did act, so the parent's zero speed above is not just a bomb that
    // failed. The expected speed is about 8; the bound is deliberately loose.
    EXPECT_GT(own->getComponent<RigidBody3D>()->velocity().x, 1) << "a body with its own collider is pushed";
}

TEST_F(BombRules, TwoBlastsSwitchACharacterOnceButPushItsBodiesTwice) {
    Moxa_Ragdoll* guy = character({1.5f, -1, 0});
    frames(3);
    RagdollBlender* blender = guy->object().getComponent<RagdollBlender>();
    RigidBody3D* hips = blender->part(0);
    // A standing character's parts are kinematic, so forces would not move them; the switch has to
    // come before the push.
    ASSERT_TRUE(hips && hips->isKinematic);
    // The joints only pass momentum between the parts: the whole character's momentum
    // after the step is what the pushes gave it.
    Vec3 onePush;
    // Sums the momentum one push should give, taken before the blast while the parts are in place.
    // Mass cancels out: a part at distance 1.5 gets 10 * 0.7 = 7 whatever it weighs. Distances are
    // measured from the origin, where both bombs stand.
    for (int i = 0; i < blender->partCount(); ++i) {
        RigidBody3D* rb = blender->part(i);
        Vec3 p = rb->position();
        onePush = onePush + p.normalized() * (pushSpeed(p.length(), rb->mass) * rb->mass);
    }
    Moxa_Player* first = bomb({0, 0, 0});
    Moxa_Player* second = bomb({0, 0, 0});
    frames(1);
    first->Explode();
    EXPECT_TRUE(guy->isRagged);
    EXPECT_TRUE(blender->isRagdoll());
    EXPECT_FALSE(hips->isKinematic);
    // No frame may run between the two blasts. Each one stops the bodies before pushing, so a step
    // in between would turn the first push into speed that the second blast wipes out.
    second->Explode(); // the same frame: the character is ragged already
    EXPECT_TRUE(guy->isRagged);
    frames(1);
    Vec3 momentum;
    for (int i = 0; i < blender->partCount(); ++i)
        momentum = momentum + blender->part(i)->velocity() * blender->part(i)->mass;
    // Both pushes acted over the step: twice the momentum of one.
    EXPECT_NEAR(Vec3::distance(momentum, onePush * 2), 0, 0.05f * onePush.length() * 2);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(BombRules, ABombReleasedWithNothingInRangeStillShowsItsEffectAndDisappears) {
    bomb({3, 2, 1});
    frames(2);
    world->pointerDown({540, 960});
    // The finger is held still for two frames before it lets go, so the release ends a real drag
    // and sets off the blast without a direct call to Explode().
    frames(2);
    world->pointerUp({540, 960});
    frames(1);
    EXPECT_EQ(count("Bomb"), 0) << "the bomb is gone";
    int effects = 0;
    scene->forEachObject([&](SceneObject& o) {
        if (o.name == "Boom" && &o != fx) {
            ++effects;
            // The bomb's height 2 plus the mesh's 0.5; an effect placed at the root would be at 2.
            EXPECT_NEAR(o.transform().position().y, 2.5f, 1e-3f) << "at the bomb's body";
        }
    });
    EXPECT_EQ(effects, 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(BombRules, AnEmptyEffectListShowsNothingWithOneErrorLineAndTheBombStillExplodes) {
    SceneObject* near = body("Near", {1, 0, 0});
    frames(1);
    Moxa_Player* b = bomb({0, 0, 0}, false);
    frames(1);
    b->Explode();
    frames(2);
    EXPECT_EQ(count("Bomb"), 0);
    EXPECT_EQ(count("Boom"), 1) << "only the template";
    EXPECT_GT(near->getComponent<RigidBody3D>()->velocity().x, 1);
    // Together with the next check this shows that the missing effect is the sole error of the
    // run.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "explosions"), 1);
}

TEST_F(BombRules, TheBombSizesItsCircleAndExplodesOnlyOnceOnRelease) {
    Moxa_Player* b = bomb({0, 0, 0});
    // Changed before the bomb's first frame and different from kRadius, so the outline must take
    // its size from the bomb's own field.
    b->radius = 3.5f;
    frames(1);
    auto* outline = scene->find("Bomb/Ring")->getComponent<CircleOutline>();
    EXPECT_EQ(outline->xRadius, 3.5f);
    EXPECT_EQ(outline->yRadius, 3.5f);
    b->Explode();
    b->Explode(); // a second call in the same frame (a second binding) does nothing more
    frames(1);
    int effects = 0;
    scene->forEachObject([&](SceneObject& o) { effects += o.name == "Boom" && &o != fx; });
    EXPECT_EQ(effects, 1);
}

TEST_F(BombRules, TheItemButtonMakesAnItemAtTheOriginHandsItToTheFingerThenRaisesItsEvent) {
    SceneObject* item = scene->createObject("Item");
    item->setActive(false);
    // Away from the origin, so that a copy which kept the template's position would be noticed.
    item->transform().setPosition({4, 4, 4});
    item->addComponent<DragMouseToMove>();
    SceneObject* plain = scene->createObject("Plain");
    plain->setActive(false);
    SceneObject* buttonObject = scene->createObject("Button");
    auto* button = buttonObject->addComponent<Moxa_ItemButton>();
    button->itemPrefab = Ref<SceneObject>(item);
    // Stays -1 if the event is never raised, which no real count can be.
    int madeWhenRaised = -1;
    button->OnPressEvent.addListener([&] { madeWhenRaised = count("Item"); });
    frames(1);
    button->pressBegan({540, 200});
    EXPECT_EQ(madeWhenRaised, 2) << "the event comes after the copy exists";
    SceneObject* copy = nullptr;
    scene->forEachObject([&](SceneObject& o) {
        if (o.name == "Item" && &o != item) copy = &o;
    });
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(copy->getComponent<DragMouseToMove>()->isDragged) << "selected at once";
    // The finger must take the copy; selecting the template would drag the object later items are
    // made from.
    EXPECT_FALSE(item->getComponent<DragMouseToMove>()->isDragged);

    // An item that does not drag is made all the same; no template: nothing made, one error line.
    button->itemPrefab = Ref<SceneObject>(plain);
    button->pressBegan({540, 200});
    EXPECT_EQ(count("Plain"), 2);
    button->itemPrefab = {};
    int raised = 0;
    // Added after the first two presses, so it counts the third alone: the event is raised even
    // when there was no item to make.
    button->OnPressEvent.addListener([&] { ++raised; });
    button->pressBegan({540, 200});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(log.count(LogLevel::Error, "itemPrefab"), 1);
}

TEST_F(BombRules, TheDevelopmentKeysSwitchTheRagdollAndACharacterWithoutBodiesIsSkipped) {
    Moxa_Ragdoll* guy = character({0, 0, 0});
    // A character with both ragdoll components but not a single rigid body, neither on itself nor
    // on its child.
    SceneObject* statue = scene->createObject("Statue");
    scene->createObject("Plinth", &statue->transform());
    auto* stone = statue->addComponent<Moxa_Ragdoll>();
    statue->addComponent<RagdollBlender>();
    frames(2);
    EXPECT_EQ(guy->rbs.size(), size_t(ragtest::kRigParts));
    EXPECT_TRUE(guy->anim);
    // Drops start-up messages, so the statue's count below covers the key presses and direct calls
    // only.
    log.clear();

    world->input().queueKey("Space", true);
    frames(1);
    EXPECT_TRUE(guy->isRagged);
    EXPECT_FALSE(stone->isRagged);
    world->input().queueKey("Space", false);
    world->input().queueKey("V", true);
    frames(1);
    // The flag drops at once, while the blender is still easing the pose back, as the next check
    // shows.
    EXPECT_FALSE(guy->isRagged);
    EXPECT_TRUE(guy->object().getComponent<RagdollBlender>()->isBlending());
    world->input().queueKey("V", false);
    stone->EnableRagdoll();
    stone->EnableRagdoll();
    frames(1);
    EXPECT_FALSE(stone->isRagged);
    // Space and the two direct calls all asked the statue to switch, yet one line is allowed in
    // total.
    EXPECT_EQ(log.count(LogLevel::Error, "Statue"), 1) << "said once for the statue";
}

TEST_F(BombRules, ACollectedGemLeavesItsEffectForTwoSeconds) {
    SceneObject* sparkle = scene->createObject("Sparkle");
    sparkle->transform().setPosition({0, -50, 0});
    SceneObject* gemObject = scene->createObject("Gem");
    gemObject->transform().setPosition({1, 2, 3});
    auto* gem = gemObject->addComponent<Moxa_Gem>();
    gem->collectFX = Ref<SceneObject>(sparkle);
    frames(1);
    gem->Collect();
    // A second call in the same frame, before the gem is gone, must not leave a second effect.
    gem->Collect();
    frames(1);
    EXPECT_EQ(count("Gem"), 0);
    EXPECT_EQ(count("Sparkle"), 2) << "the template and one effect";
    // The two waits bracket the lifetime: just over 1.9 s have passed at the first check and just
    // over 2.1 s at the second.
    world->seconds(1.9);
    EXPECT_EQ(count("Sparkle"), 2);
    world->seconds(0.2);
    EXPECT_EQ(count("Sparkle"), 1);
}

TEST_F(BombRules, SetVisibleHidesTheGemUpToLevelFour) {
    SceneObject* root = scene->createObject("GameController");
    // Kept inactive, as the test needs only its currentLevel; Instance is set by hand below.
    root->setActive(false);
    auto* gc = root->addComponent<GameController>();
    GameController::Instance = Ref<GameController>(gc);
    // Levels 4 and 5 are the two sides of the limit; 1 and 12 lie well clear of it.
    for (auto [level, shown] : {std::pair{1, false}, {4, false}, {5, true}, {12, true}}) {
        SCOPED_TRACE("level " + std::to_string(level));
        SceneObject* gemObject = scene->createObject("Gem");
        auto* gem = gemObject->addComponent<Moxa_Gem>();
        gc->currentLevel = level;
        gem->SetVisible();
        EXPECT_EQ(gemObject->isActiveSelf(), shown);
    }
    // Instance is static and would outlive this world, leaving later tests with a reference to a
    // destroyed controller. Clearing it also sets up the case without a controller.
    GameController::Instance = {};
    SceneObject* lone = scene->createObject("Lone");
    lone->addComponent<Moxa_Gem>()->SetVisible();
    EXPECT_TRUE(lone->isActiveSelf()) << "no game controller: nothing";
    // Counted over the whole test, so the four calls with a controller must have logged no error.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(BombRules, AnAvatarTakesItsBodyAndNotesWhetherItStartsOnThePlaneZZero) {
    // The comparison is exact: even 0.001 off the plane counts as not standing.
    for (auto [z, standing] : {std::pair{0.0f, true}, {0.001f, false}, {-2.0f, false}}) {
        SceneObject* o = body("Avatar", {3, 1, z});
        auto* a = o->addComponent<Moxa_Avatar>();
        frames(1);
        EXPECT_EQ(a->standing, standing) << "z " << z;
        EXPECT_EQ(a->rb.get(), o->getComponent<RigidBody3D>());
    }
    SceneObject* bare = scene->createObject("Bare");
    auto* a = bare->addComponent<Moxa_Avatar>();
    frames(1);
    // Standing depends on position alone. A new object sits at the origin, so it stands even
    // though it has no body to take.
    EXPECT_TRUE(a->standing);
    EXPECT_FALSE(a->rb);
}

} // namespace
