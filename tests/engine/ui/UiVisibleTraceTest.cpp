/*
 * Checks the "visible" trace lines written when interface elements appear or disappear. Each test
 * builds a canvas, starts a TraceLines recorder, changes the scene and compares the recorded paths
 * and values in order. The recorder is cleared between steps so that each expectation covers one
 * change.
 */
#include "UiTestSupport.h"

using namespace sb;
using sbtest::RectLayout;
using Lines = std::vector<std::string>;

namespace {
class UiVisibleTrace : public sbtest::UiWorld {};
const RectLayout kDefaultRect{};
} // namespace

TEST_F(UiVisibleTrace, ShowingAndHidingAPanelReportsEveryElementWhoseVisibilityChanged) {
    SceneObject* c = canvas();
    SceneObject* panel = element(c, "Panel", kDefaultRect);
    SceneObject* group = scene->createObject("Group", &panel->transform()); // no rect: not reported
    element(group, "Title", kDefaultRect);
    SceneObject* off = element(panel, "Off", kDefaultRect);
    off->setActive(false);

    // The recorder starts only now, so the lines from building the panel are not in the list.
    sbtest::TraceLines trace;
    panel->setActive(false);
    // Off was already hidden before the panel went, so it gets no line. Group is not reported
    // itself but still appears in Title's path.
    EXPECT_EQ(trace.visible(), (Lines{"Canvas/Panel=false", "Canvas/Panel/Group/Title=false"}));
    trace.clear();
    off->setActive(true); // inside a hidden panel: still not visible
    EXPECT_EQ(trace.visible(), Lines{});
    // Off was switched on while its parent was hidden, so it first becomes visible here and is
    // reported with the rest.
    panel->setActive(true);
    EXPECT_EQ(trace.visible(), (Lines{"Canvas/Panel=true", "Canvas/Panel/Group/Title=true", "Canvas/Panel/Off=true"}));
    trace.clear();
    panel->setActive(true);                         // no change, no line
    off->getComponent<UiRect>()->setEnabled(false); // a switched-off component is not a hidden element
    EXPECT_EQ(trace.visible(), Lines{});
}

TEST_F(UiVisibleTrace, ElementsReportWhenTheyComeUpAndWhenDestroyedButNotWhenTheSceneGoes) {
    SceneObject* c = canvas();
    sbtest::TraceLines trace;
    SceneObject* icon = element(c, "Icon", kDefaultRect);
    SceneObject* later = scene->createObject("Later", &c->transform());
    // Deactivated before the rect is added; in the other order the rect would come up visible and
    // write a line.
    later->setActive(false);
    later->addComponent<UiRect>(); // hidden from the start: nothing to report yet
    EXPECT_EQ(trace.visible(), Lines{"Canvas/Icon=true"});
    trace.clear();
    later->setActive(true);
    EXPECT_EQ(trace.visible(), Lines{"Canvas/Later=true"});
    trace.clear();

    scene->destroy(icon);
    EXPECT_EQ(trace.visible(), Lines{}) << "destroys wait for the end of the frame";
    frame();
    EXPECT_EQ(trace.visible(), Lines{"Canvas/Icon=false"});
    trace.clear();

    // Copies of a template come up shown.
    SceneObject* copy = scene->instantiate(*later, &c->transform());
    // The template is active at this point, and the copy keeps its name, so the line has the same
    // path as the template's own.
    ASSERT_TRUE(copy);
    EXPECT_EQ(trace.visible(), Lines{"Canvas/Later=true"});
    trace.clear();

    // Replacing the scene takes its elements away without a "false" line each. Pointers into the
    // old scene must not be used after this.
    engine.startEmptyScene("Next");
    EXPECT_EQ(trace.visible(), Lines{});
}

TEST_F(UiVisibleTrace, LinesCarryThePathAndABooleanValue) {
    SceneObject* c = canvas();
    SceneObject* panel = element(c, "Panel", kDefaultRect);
    sbtest::TraceLines trace;
    panel->setActive(false);
    // Asserted because the next line indexes the first entry. It also shows that one change writes
    // one line.
    ASSERT_EQ(trace.lines.size(), 1u);
    const auto& line = trace.lines[0];
    EXPECT_EQ(line["event"], "visible");
    EXPECT_EQ(line["object"], "Canvas/Panel");
    // The type is checked separately so that a value written as text or as a number is told apart
    // from a real boolean.
    EXPECT_TRUE(line["value"].is_boolean());
    EXPECT_EQ(line["value"], false);
}
