#include "tests/engine/physics/PhysicsTestScene.h"

#include "engine/core/Scene.h"
#include "engine/physics/BallJoint3D.h"
#include "engine/physics/FixedJoint3D.h"
#include "engine/physics/HingeJoint3D.h"

#include <cmath>

namespace sb::phystest {
namespace {

using JointTest = PhysicsTest;

// A frozen anchor at y = 10 and `links` bodies below it, each hung on the one above.
std::vector<SceneObject*> rope(Scene& scene, int links, float spacing) {
    std::vector<SceneObject*> parts;
    SceneObject* top = scene.createObject("Top");
    top->transform().setPosition({0, 10, 0});
    top->addComponent<RigidBody3D>()->setConstraints(FreezeAll);
    top->addComponent<SphereShape>()->radius = 0.1f;
    parts.push_back(top);
    for (int i = 1; i <= links; ++i) {
        SceneObject* link = scene.createObject("Link" + std::to_string(i));
        // Laid out sideways so that the rope has to swing down to hang.
        link->transform().setPosition({spacing * float(i), 10, 0});
        auto* rb = link->addComponent<RigidBody3D>();
        rb->mass = 0.2f;
        rb->drag = 2; // settles the swing within a few seconds
        link->addComponent<SphereShape>()->radius = 0.1f;
        auto* joint = link->addComponent<BallJoint3D>();
        joint->anchor = {-spacing, 0, 0}; // at the centre of the link above
        joint->connectedBody = parts.back()->getComponent<RigidBody3D>();
        parts.push_back(link);
    }
    return parts;
}

TEST_F(JointTest, AChainOfBodiesHangsFromItsAnchor) {
    const int links = 6;
    const float spacing = 0.5f;
    auto parts = rope(*scene, links, spacing);
    seconds(8);
    EXPECT_EQ(parts[0]->transform().position(), (Vec3{0, 10, 0}));
    for (int i = 1; i <= links; ++i) {
        Vec3 p = parts[size_t(i)]->transform().position();
        Vec3 above = parts[size_t(i - 1)]->transform().position();
        EXPECT_NEAR(Vec3::distance(p, above), spacing, 0.03f) << "link " << i;
        EXPECT_LT(p.y, above.y) << "link " << i;
        EXPECT_NEAR(p.x, 0, 0.15f) << "link " << i; // straight down under the anchor
        EXPECT_LT(parts[size_t(i)]->getComponent<RigidBody3D>()->velocity().length(), 0.2f) << "link " << i;
        EXPECT_TRUE(parts[size_t(i)]->getComponent<BallJoint3D>()->isActive());
    }
    EXPECT_NEAR(parts.back()->transform().position().y, 10 - links * spacing, 0.1f);
}

TEST_F(JointTest, ConnectedBodyCanBeChangedAndRemovedAtRunTime) {
    engine.physics().gravity = {0, -9.81f, 0};
    SceneObject* hook = box("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
    hook->getComponent<RigidBody3D>()->isKinematic = true;
    SceneObject* weight = ball("Weight", {0, 4, 0}, 0.2f);
    auto* joint = weight->addComponent<BallJoint3D>();
    joint->anchor = {0, 1, 0};
    seconds(1);
    // No connected body: held at the anchor's place in the world.
    EXPECT_NEAR(weight->transform().position().y, 4, 0.02f);
    EXPECT_TRUE(joint->isActive());

    joint->setConnectedBody(hook->getComponent<RigidBody3D>());
    for (int i = 0; i < 50; ++i) {
        hook->transform().translate({0.04f, 0, 0}, true);
        steps(1);
    }
    // The hook carried the weight along (it trails and swings under it).
    EXPECT_GT(weight->transform().position().x, 1.2f);
    EXPECT_NEAR(Vec3::distance(weight->transform().position(), hook->transform().position()), 1, 0.05f);

    // Destroying the connected body leaves the joint holding nothing: the weight falls.
    scene->destroy(hook);
    steps(1);
    float y = weight->transform().position().y;
    seconds(1);
    EXPECT_FALSE(joint->isActive());
    EXPECT_LT(weight->transform().position().y, y - 3);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

// On the first contact it meets, takes the joint off one object and the body off
// another: components removed from inside a contact call.
class Unhooker : public Behaviour {
public:
    Ref<Joint3D> joint;
    Ref<RigidBody3D> body;
    void onContactBegin(const Contact&) override {
        if (Joint3D* j = joint.get()) scene().destroy(j);
        if (RigidBody3D* b = body.get()) scene().destroy(b);
        ++calls;
    }
    int calls = 0;
};

TEST_F(JointTest, AJointOrABodyTakenOffInAContactCallGoesAtTheEndOfTheFrame) {
    engine.physics().gravity = {0, -9.81f, 0};
    SceneObject* floor = ground();
    SceneObject* weight = ball("Weight", {0, 4, 0}, 0.2f);
    auto* joint = weight->addComponent<BallJoint3D>();
    joint->anchor = {0, 1, 0}; // held to the world one unit above
    SceneObject* crate = box("Crate", {5, 3, 0}, {1, 1, 1});
    crate->getComponent<RigidBody3D>()->useGravity = false;
    crate->getComponent<RigidBody3D>()->setVelocity({0, 0, 0});
    SceneObject* dropped = ball("Dropped", {-5, 2, 0});
    auto* unhook = floor->addComponent<Unhooker>();
    unhook->joint = joint;
    unhook->body = crate->getComponent<RigidBody3D>();
    const int bodies = world.bodyCount();
    // Two physics steps in one frame: the contact comes in the first, the removals wait.
    while (unhook->calls == 0 && engine.time().frameCount < 200) engine.frame(0.04);
    ASSERT_EQ(unhook->calls, 1) << "the dropped ball reached the floor";
    EXPECT_EQ(weight->getComponent<BallJoint3D>(), nullptr);
    EXPECT_EQ(crate->getComponent<RigidBody3D>(), nullptr);
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(world.bodyCount(), bodies - 1);
    const float y = weight->transform().position().y;
    seconds(0.5f);
    EXPECT_LT(weight->transform().position().y, y - 0.5f) << "nothing holds the weight now";
    EXPECT_NEAR(crate->transform().position().y, 3, 1e-4f) << "the crate is a static box now";
    EXPECT_GT(dropped->transform().position().y, 0.4f);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxisWithinItsLimits) {
    SceneObject* door = box("Door", {0.5f, 2, 0}, {1, 2, 0.1f});
    auto* hinge = door->addComponent<HingeJoint3D>();
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 0, 1};
    hinge->useLimits = true;
    hinge->minAngle = -45;
    hinge->maxAngle = 45;
    seconds(3);
    // Gravity swings it about z down to the limit; the hinge line itself stays put.
    Vec3 e = door->transform().rotation() * Vec3::right();
    EXPECT_NEAR(e.z, 0, 1e-3f);
    float angle = std::atan2(e.y, e.x) * kRadToDeg;
    EXPECT_NEAR(angle, -45, 3);
    Vec3 hingeLine = door->transform().transformPoint({-0.5f, 0, 0});
    EXPECT_NEAR(Vec3::distance(hingeLine, {0, 2, 0}), 0, 0.02f);
}

TEST_F(JointTest, FixedJointHoldsTheRelativePose) {
    engine.physics().gravity = {};
    SceneObject* a = box("A", {0, 0, 0});
    SceneObject* b = box("B", {2, 0, 0});
    auto* joint = b->addComponent<FixedJoint3D>();
    joint->connectedBody = a->getComponent<RigidBody3D>();
    steps(1);
    a->getComponent<RigidBody3D>()->addTorque({0, 20, 0}, Push::Velocity);
    seconds(1);
    Vec3 offset = a->transform().inverseTransformPoint(b->transform().position());
    EXPECT_NEAR(offset.x, 2, 0.1f);
    EXPECT_NEAR(offset.z, 0, 0.1f);
    EXPECT_GT(Quat::angle(Quat::identity(), b->transform().rotation()), 20.0f);
    EXPECT_LT(Quat::angle(a->transform().rotation(), b->transform().rotation()), 3.0f);
}

TEST_F(JointTest, AJointWithoutABodyOnItsObjectSaysSoOnce) {
    SceneObject* o = scene->createObject("Loose");
    o->addComponent<HingeJoint3D>();
    steps(5);
    EXPECT_EQ(log.count(LogLevel::Error, "\"Loose\": a HingeJoint3D needs an enabled RigidBody3D"), 1);
}

} // namespace
} // namespace sb::phystest
