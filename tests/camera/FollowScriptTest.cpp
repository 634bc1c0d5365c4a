// Following along chosen axes with smoothing, and the X band.
#include "camera/FollowScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {

// Runs a FollowScript for a number of frames and reads where its object ends up. The fixture puts
// one target at (4, 2, 30), and follower() returns the script on an object that is still switched
// off, so a test can set axes, offsets and band before activating it. The axis flags choose which
// coordinates follow, dampening decides how fast, and the X band applies last, whether X is
// followed or not.
class FollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Follow");
        target = scene->createObject("Target");
        target->transform().setPosition({4, 2, 30});
    }
    FollowScript* follower(Vec3 at) {
        SceneObject* o = scene->createObject("Camera");
        o->setActive(false);
        o->transform().setPosition(at);
        auto* f = o->addComponent<FollowScript>();
        return f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }
    Engine engine;
    Scene* scene = nullptr;
    SceneObject* target = nullptr;
};

} // namespace

// XAxis and XClamp keep their defaults here. X still goes from 3 to 0, so the band also acts on an
// axis that is not followed.
TEST_F(FollowTest, ABandOfZeroHoldsXAtZeroWhateverIsFollowed) {
    FollowScript* f = follower({3, 0, 0});
    f->FollowingObject = target;
    f->ZAxis = true;
    f->object().setActive(true);
    frames(1);
    EXPECT_FLOAT_EQ(f->transform().position().x, 0);
    EXPECT_GT(f->transform().position().z, 0) << "Z still follows";
}

TEST_F(FollowTest, DampeningZeroFollowsAtOnceWithTheOffsets) {
    FollowScript* f = follower({0, 0, 0});
    f->FollowingObject = target;
    f->XAxis = f->YAxis = f->ZAxis = true;
    f->XOffset = -1;
    f->YOffset = 6;
    f->ZOffset = -10;
    // Widens the band so that it does not cut X, which is 4 - 1 = 3 here. Y is 2 + 6 = 8 and Z is
    // 30 - 10 = 20.
    f->XClamp = 100;
    f->object().setActive(true);
    frames(1);
    const Vec3 p = f->transform().position();
    EXPECT_NEAR(p.x, 3, 1e-3f);
    EXPECT_NEAR(p.y, 8, 1e-3f);
    EXPECT_NEAR(p.z, 20, 1e-3f);
}

TEST_F(FollowTest, SmoothingLagsThenSettlesAndTheBandCapsX) {
    FollowScript* f = follower({0, 0, 0});
    f->FollowingObject = target;
    f->XAxis = f->ZAxis = true;
    f->XClamp = 2.5f;
    f->dampening = 0.3f;
    f->object().setActive(true);
    frames(1);
    EXPECT_GT(f->transform().position().z, 0);
    EXPECT_LT(f->transform().position().z, 5) << "one frame covers a small part of the way";
    // Three seconds, ten times the dampening of 0.3, bring Z close to 30. X would go to 4 but ends
    // exactly on the band's edge.
    frames(180);
    EXPECT_NEAR(f->transform().position().z, 30, 0.05f);
    EXPECT_FLOAT_EQ(f->transform().position().x, 2.5f);
    EXPECT_FLOAT_EQ(f->transform().position().y, 0) << "Y is not followed";
}

TEST_F(FollowTest, WithoutAnObjectItFollowsTheFirstChildOfTheTaggedOne) {
    SceneObject* iron = scene->createObject("Iron");
    iron->tag = "Iron";
    SceneObject* child = scene->createObject("Child", &iron->transform());
    child->transform().setPosition({0, 0, 12});
    // Neither FollowingObject nor objTag is set, so the default tag has to match "Iron". The child
    // found is stored in FollowingObject, as checked below.
    FollowScript* f = follower({0, 0, 0});
    f->ZAxis = true;
    f->object().setActive(true);
    frames(1);
    EXPECT_EQ(f->FollowingObject.get(), child);
    EXPECT_NEAR(f->transform().position().z, 12, 1e-3f);
}

TEST_F(FollowTest, NothingToFollowIsReportedOnce) {
    LogCapture logs;
    FollowScript* f = follower({1, 0, 0});
    f->ZAxis = true;
    // No object carries this tag, so the search fails; ten frames must still give one error line.
    f->objTag = "Nobody";
    f->object().setActive(true);
    frames(10);
    EXPECT_EQ(logs.count(LogLevel::Error, "FollowScript.FollowingObject"), 1);
    EXPECT_FLOAT_EQ(f->transform().position().x, 0) << "the band still applies";
}
