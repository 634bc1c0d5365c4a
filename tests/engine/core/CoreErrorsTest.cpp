// Content errors are logged once with their context; programmer errors assert.
#include "CoreTestTypes.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace sb;
using sbtest::Recorder;

namespace {

TEST(FieldErrors, OneLinePerBehaviourInstanceAndFieldWithItsWholeContext) {
    Log::setEcho(false);
    LogCapture logs;
    Engine e;
    Scene& s = e.startEmptyScene("Errors");
    SceneObject* root = s.createObject("Root");
    SceneObject* child = s.createObject("Child", &root->transform());
    auto* first = child->addComponent<Recorder>();
    auto* second = child->addComponent<Recorder>(); // same type, same object: its own lines
    auto* onRoot = root->addComponent<Recorder>();

    // Adds up the true results. Three rounds of four calls make twelve, but only four distinct
    // pairs of instance and field, so the last two rounds add nothing.
    int logged = 0;
    for (int frame = 0; frame < 3; ++frame) {
        logged += first->fieldErrorOnce("value", "is out of range");
        logged += first->fieldErrorOnce("speed", "must be positive");
        logged += second->fieldErrorOnce("value", "is out of range");
        logged += onRoot->fieldErrorOnce("value", "is out of range");
    }
    EXPECT_EQ(logged, 4);
    ASSERT_EQ(logs.count(LogLevel::Error), 4);
    EXPECT_EQ(logs.lines()[0].text, "scene \"Errors\", object \"Root/Child\", Recorder.value: is out of range");
    EXPECT_EQ(logs.lines()[1].text, "scene \"Errors\", object \"Root/Child\", Recorder.speed: must be positive");
    // first and second produce the same text, and both lines count: the instance decides what is a
    // repeat, not the message.
    EXPECT_EQ(logs.count(LogLevel::Error, "object \"Root/Child\", Recorder.value: is out of range"), 2);
    // The quote right after Root keeps the two Root/Child lines from matching.
    EXPECT_EQ(logs.count(LogLevel::Error, "object \"Root\", Recorder.value: is out of range"), 1);

    // fieldError itself says it every time: the caller decides.
    first->fieldError("value", "is out of range");
    EXPECT_EQ(logs.count(LogLevel::Error), 5);
}

class AssertDeathTest : public ::testing::Test {
protected:
    // The threadsafe style runs the test again in a new process up to the death statement, so
    // whatever comes before an EXPECT_DEATH must be repeatable.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Log::setEcho(false); // the assert still reaches stderr
    }
};

TEST_F(AssertDeathTest, AFailedAssertLogsFileLineAndMessageThenAborts) {
    int bulbs = 3;
    // The failing statement dies in a child process, and its stderr is matched against the
    // pattern. The parent lives on and reaches the holding assert below.
    EXPECT_DEATH(SB_ASSERT(bulbs == 4, "the board lost a bulb"),
                 "assertion failed at .*CoreErrorsTest\\.cpp:[0-9]+: the board lost a bulb \\(bulbs == 4\\)");
    SB_ASSERT(bulbs == 3, "a holding invariant costs nothing but the test");
}

TEST_F(AssertDeathTest, DereferencingAnEmptyRefAsserts) {
    // Two ways to an empty Ref are covered: one that never pointed at anything, and one whose
    // object has been destroyed.
    Ref<SceneObject> never;
    EXPECT_FALSE(never);
    EXPECT_EQ(never.get(), nullptr); // reading stays safe
    EXPECT_DEATH((void)never->name, "an empty Ref is dereferenced");

    Engine e;
    Scene& s = e.startEmptyScene("Gone");
    Ref<SceneObject> gone(s.createObject("Gone"));
    s.destroy(gone.get());
    // Destruction waits for the end of the frame; without this call the Ref would still be full
    // and the dereference would not die.
    e.frame(1.0 / 60);
    ASSERT_FALSE(gone);
    EXPECT_DEATH((void)(*gone).name, "an empty Ref is dereferenced");
}

TEST_F(AssertDeathTest, ABehaviourWithoutAnObjectAsserts) {
    // Built directly rather than through addComponent, so it has no object to return.
    Recorder loose;
    EXPECT_DEATH((void)loose.object(), "a behaviour is used before it is attached to an object");
    EXPECT_DEATH((void)loose.transform(), "a behaviour is used before it is attached to an object");
}

TEST_F(AssertDeathTest, MarkingAFieldRequiredBeforeAnyFieldAsserts) {
    // required() acts on the last entry of info.fields. With no field registered there is nothing
    // to mark; after field("value") that entry is the one marked.
    TypeInfo info;
    TypeBuilder<Recorder> builder(info);
    EXPECT_DEATH(builder.required(), "required\\(\\) marks the field registered last");
    builder.field("value", &Recorder::value).required();
    EXPECT_TRUE(info.fields.back().required);
}

} // namespace
