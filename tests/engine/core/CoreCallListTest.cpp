// The frame's per-call lists: only what takes a call is visited, in creation
// order whatever was disabled and enabled again meanwhile, and changes made in
// the middle of a walk land exactly where a walk over every behaviour would
// have put them.
#include "CoreTestTypes.h"

#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sb;
using sbtest::journal;
using sbtest::Recorder;

namespace {

// Runs `action` on its first update, then records like a Recorder.
class Actor : public Recorder {
public:
    std::function<void()> action;
    void onUpdate() override {
        Recorder::onUpdate();
        if (auto a = std::exchange(action, nullptr)) a();
    }
};

struct CallListTest : ::testing::Test {
    void SetUp() override {
        journal().clear();
        Log::setEcho(false);
    }
    template <class T = Recorder>
    T* add(const char* label) {
        T* r = scene->createObject(label)->addComponent<T>();
        r->label = label;
        return r;
    }
    std::vector<std::string> updates() {
        journal().clear();
        engine.frame(1.0 / 60);
        std::vector<std::string> out;
        for (auto& s : journal())
            if (s.ends_with(":update")) out.push_back(s.substr(0, s.find(':')));
        return out;
    }
    Engine engine;
    Scene* scene = &engine.startEmptyScene();
};

using Labels = std::vector<std::string>;

TEST_F(CallListTest, ReEnabledBehavioursKeepTheirCreationPlace) {
    Recorder* a = add("a");
    Recorder* b = add("b");
    Recorder* c = add("c");
    EXPECT_EQ(updates(), (Labels{"a", "b", "c"}));
    a->setEnabled(false);
    b->object().setActive(false);
    EXPECT_EQ(updates(), (Labels{"c"}));
    EXPECT_EQ(scene->calls(CallUpdate).size(), 1u);
    // Back in reverse order, several frames later (the lists were compacted).
    b->object().setActive(true);
    a->setEnabled(true);
    EXPECT_EQ(updates(), (Labels{"a", "b", "c"}));
    // Off and on again within one frame, before the end-of-frame compaction.
    c->setEnabled(false);
    c->setEnabled(true);
    EXPECT_EQ(updates(), (Labels{"a", "b", "c"}));
}

TEST_F(CallListTest, ChangesDuringTheWalkLandWhereAFullWalkWouldPutThem) {
    struct Case {
        const char* name;
        int actor;   // which of the five acts
        int target;  // on which one
        bool enable; // enables (the target starts disabled) or disables it
        Labels thisFrame;
    };
    const Case cases[] = {
        {"an earlier one enabled: from the next frame", 3, 1, true, {"0", "2", "3", "4"}},
        {"a later one enabled: this frame", 1, 3, true, {"0", "1", "2", "3", "4"}},
        {"a later one disabled: not this frame", 1, 3, false, {"0", "1", "2", "4"}},
        {"itself disabled: the rest still called", 2, 2, false, {"0", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = &engine.startEmptyScene();
        std::vector<Actor*> all;
        for (const char* l : {"0", "1", "2", "3", "4"}) all.push_back(add<Actor>(l));
        updates(); // started
        Actor* target = all[size_t(c.target)];
        if (c.enable) target->setEnabled(false);
        all[size_t(c.actor)]->action = [target, on = c.enable] { target->setEnabled(on); };
        EXPECT_EQ(updates(), c.thisFrame);
        Labels next;
        for (Actor* a : all)
            if (a->enabled()) next.push_back(a->label);
        EXPECT_EQ(updates(), next);
    }
}

TEST_F(CallListTest, OnlyWhatTakesACallIsInItsList) {
    add("a");
    for (int i = 0; i < 5; ++i) scene->createObject("q")->addComponent<sbtest::Quiet>();
    EXPECT_EQ(scene->calls(CallPending).size(), 6u);
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60); // defaults dropped after their first call, holes compacted
    EXPECT_EQ(scene->calls(CallPending).size(), 0u);
    EXPECT_EQ(scene->calls(CallUpdate).size(), 1u);
    EXPECT_EQ(scene->calls(CallUpdate).entries().size(), 1u);
    EXPECT_EQ(scene->calls(CallLateUpdate).size(), 1u);
    EXPECT_EQ(scene->calls(CallLive).size(), 6u);
    // A disabled behaviour waits for its first frame until it is enabled.
    Recorder* late = add("late");
    late->setEnabled(false);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(late->started());
    late->setEnabled(true);
    EXPECT_EQ(updates(), (Labels{"a", "late"}));
    // A destroyed object leaves every list at once, though it stays until the frame's end.
    scene->destroy(&late->object());
    EXPECT_EQ(scene->calls(CallUpdate).size(), 1u);
    EXPECT_EQ(updates(), (Labels{"a"}));
    EXPECT_EQ(scene->calls(CallLive).size(), 6u);
}

TEST_F(CallListTest, SurvivorsComeFirstInTheNextScene) {
    Recorder* keep = add("keep");
    keep->object().setSurvivesSceneChange(true);
    add("gone");
    updates();
    scene = &engine.startEmptyScene("Next");
    add("new");
    EXPECT_EQ(updates(), (Labels{"keep", "new"}));
    EXPECT_EQ(scene->calls(CallLive).size(), 2u);
}

} // namespace

namespace {

// The scene's list of cameras answers as a walk in scene order would: the first
// enabled camera marked main on an active object.
TEST_F(CallListTest, MainCameraIsTheFirstInSceneOrderNotInCreationOrder) {
    SceneObject* first = scene->createObject("First");
    SceneObject* second = scene->createObject("Second");
    ViewCamera* late = second->addComponent<ViewCamera>();
    late->isMain = true;
    SceneObject* child = scene->createObject("Child", &first->transform());
    ViewCamera* early = child->addComponent<ViewCamera>(); // created last, comes first
    early->isMain = true;
    EXPECT_EQ(ViewCamera::main(*scene), early);
    early->setEnabled(false);
    EXPECT_EQ(ViewCamera::main(*scene), late);
    early->setEnabled(true);
    first->setActive(false);
    EXPECT_EQ(ViewCamera::main(*scene), late);
    first->setActive(true);
    early->isMain = false;
    EXPECT_EQ(ViewCamera::main(*scene), late);
    scene->destroy(second);
    engine.frame(1.0 / 60);
    EXPECT_EQ(ViewCamera::main(*scene), nullptr);
}

} // namespace
