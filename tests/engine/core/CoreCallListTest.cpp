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
        {"the last one enabled, growing the list: this frame", 1, 4, true, {"0", "1", "2", "3", "4"}},
        {"the first one enabled by the last: from the next frame", 4, 0, true, {"1", "2", "3", "4"}},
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
    EXPECT_EQ(scene->calls(CallUpdate).slots().size(), 1u);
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

// Contact listeners by what their class overrides, known from the moment they are
// made: in code, from their registration, or through a base class in between.
class BeginsOnly : public Behaviour {
public:
    void onContactBegin(const Contact&) override {}
};
class ExitsBase : public Behaviour {
public:
    void onTriggerExit(Collider3D&) override {}
};
class ExitsThroughBase : public ExitsBase {};
class EndsPrivately : public Behaviour {
    void onContactEnd(const Contact&) override {}
};
class Toucher : public Behaviour {
public:
    void onContactBegin(const Contact&) override {}
    void onTriggerEnter(Collider3D&) override {}
};

struct HookCase {
    const char* label;
    std::function<Behaviour*(SceneObject&)> make;
    uint32_t contactHooks;
};

Behaviour* fromRegistration(SceneObject& o, const char* type) {
    std::unique_ptr<Reflected> made = TypeRegistry::find(type)->create();
    auto* b = static_cast<Behaviour*>(made.release());
    o.addBehaviour(std::unique_ptr<Behaviour>(b));
    return b;
}

TEST_F(CallListTest, ContactListenersAreKnownByWhatTheirClassOverrides) {
    const HookCase cases[] = {
        {"quiet", [](SceneObject& o) -> Behaviour* { return o.addComponent<sbtest::Quiet>(); }, 0},
        {"begins", [](SceneObject& o) -> Behaviour* { return o.addComponent<BeginsOnly>(); }, HookContactBegin},
        {"through base", [](SceneObject& o) -> Behaviour* { return o.addComponent<ExitsThroughBase>(); },
         HookTriggerExit},
        {"private", [](SceneObject& o) -> Behaviour* { return o.addComponent<EndsPrivately>(); }, HookContactEnd},
        {"registered", [](SceneObject& o) { return fromRegistration(o, "Toucher"); },
         HookContactBegin | HookTriggerEnter},
        {"registered quiet", [](SceneObject& o) { return fromRegistration(o, "Quiet"); }, 0},
        // Made by hand, its class unknown: every contact call is kept until tried.
        {"by hand",
         [](SceneObject& o) -> Behaviour* {
             auto b = std::make_unique<sbtest::Quiet>();
             Behaviour* raw = b.get();
             o.addBehaviour(std::move(b));
             return raw;
         },
         HookContactCalls},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scene& s = engine.startEmptyScene(c.label);
        Behaviour* b = c.make(*s.createObject(c.label));
        EXPECT_EQ(b->hooks() & HookContactCalls, c.contactHooks);
        EXPECT_EQ(s.calls(CallContacts).size(), c.contactHooks ? 1u : 0u);
    }
}

TEST_F(CallListTest, ContactListenersCountFromCreationToDestroyEnabledOrNot) {
    SceneObject* holder = scene->createObject("holder");
    holder->setActive(false);
    auto* waiting = holder->addComponent<BeginsOnly>();
    EXPECT_EQ(scene->calls(CallContacts).size(), 0u); // not created while its object is inactive
    holder->setActive(true);
    EXPECT_TRUE(scene->calls(CallContacts).contains(*waiting));
    waiting->setEnabled(false);
    auto* other = scene->createObject("other")->addComponent<Toucher>();
    other->object().setActive(false);
    engine.frame(1.0 / 60);
    EXPECT_EQ(scene->calls(CallContacts).size(), 2u);
    scene->destroy(holder);
    EXPECT_EQ(scene->calls(CallContacts).size(), 1u);
    other->object().setSurvivesSceneChange(true);
    scene = &engine.startEmptyScene("Next");
    EXPECT_TRUE(scene->calls(CallContacts).contains(*other));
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

SB_REGISTER(Toucher, Behaviour) {}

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
