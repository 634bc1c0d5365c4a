// Objects kept across a scene change: a marked root and its children go on
// working in the next scene; everything else goes with the old one.
#include "core/DontDestroy.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

using namespace sb;

namespace {

// Counts the frames it is updated in.
class FrameCounter : public Behaviour {
public:
    int frames = 0;
    void onUpdate() override { ++frames; }
};

// Member order matters here. The log capture comes before the world, so it is there while the
// world is built and outlives it, and the engine reference and first scene are taken from a world
// that already exists.
class DontDestroyTest : public ::testing::Test {
protected:
    DontDestroyTest() { Log::setEcho(false); }

    LogCapture log;
    GameWorld world{GameWorldOptions::bare()};
    Engine& engine = world.engine();
    Scene& first = engine.startEmptyScene("First");
};

} // namespace

SB_REGISTER(FrameCounter, Behaviour) {}

TEST_F(DontDestroyTest, AMarkedRootAndItsChildrenGoOnInTheNextSceneAndTheRestGoes) {
    SceneObject* kept = first.createObject("Kept");
    kept->addComponent<DontDestroy>();
    auto* counter = kept->addComponent<FrameCounter>();
    first.createObject("Badge", &kept->transform());
    first.createObject("Left");
    world.frames(3);
    // The count is kept as a baseline, and the check that it is above 0 shows the behaviour ran
    // before the scene change, so a later rise means it went on.
    const int before = counter->frames;
    ASSERT_GT(before, 0);

    Scene& second = engine.startEmptyScene("Second", 1);
    EXPECT_EQ(second.find("Kept"), kept) << "the same object, not a copy";
    EXPECT_TRUE(second.find("Kept/Badge")) << "its child went with it";
    EXPECT_FALSE(second.find("Left"));
    world.frames(2);
    // Exactly two more means the counter was neither reset by the change nor updated twice in a
    // frame. Reading it through the old pointer also relies on the component having survived.
    EXPECT_EQ(counter->frames, before + 2) << "its behaviours run on in the new scene";

    // And on through every later change.
    Scene& third = engine.startEmptyScene("Third", 2);
    // Nothing marks the object again after the first change, so one mark has to last through
    // several.
    EXPECT_EQ(third.find("Kept"), kept);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(DontDestroyTest, OnAChildItSaysSoAndTheChildGoesWithItsRoot) {
    SceneObject* root = first.createObject("Root");
    first.createObject("Child", &root->transform())->addComponent<DontDestroy>();
    world.frame();
    EXPECT_EQ(log.count(LogLevel::Error, "DontDestroy.object"), 1) << "one line naming the behaviour and field";
    EXPECT_EQ(log.count(LogLevel::Error, "put DontDestroy on the root"), 1);

    Scene& second = engine.startEmptyScene("Second", 1);
    EXPECT_FALSE(second.find("Root"));
    // The child is looked up at the top level, not under its parent, so this would also catch a
    // child that was detached and kept on its own.
    EXPECT_FALSE(second.find("Child"));
}
