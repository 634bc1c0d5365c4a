#include "UiTestSupport.h"

#include "engine/core/EventList.h"
#include "engine/ui/ScreenJoystick.h"
#include "engine/ui/UiButton.h"

using namespace sb;
using sbtest::PressProbe;
using sbtest::RectLayout;

namespace {

// Anchors and pivot all sit at the middle, so `offset` moves the element's centre away from the
// screen centre. An offset of (300, 0) with size 400 by 400 gives a centre of (840, 960) and x
// from 640 to 1040.
RectLayout centred(Vec2 offset, Vec2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size}; }
// With the anchors stretched from corner to corner, the size is added to the parent's own, so zero
// means exactly as large as the parent.
const RectLayout kWholeScreen{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

// A miss turns into a readable word, so a failed comparison prints "(none)" and a null object is
// not dereferenced.
std::string nameOf(const SceneObject* o) { return o ? o->name : "(none)"; }

class UiPointer : public sbtest::UiWorld {
protected:
    // A button with a click counter and a scene-data style binding to `probe`.
    UiButton* button(SceneObject* parent, const std::string& name, const RectLayout& layout, int* clicks) {
        // The image makes the object a raycast target, which gives the button an area to be
        // pressed on.
        SceneObject* o = imageElement(parent, name, layout);
        auto* b = o->addComponent<UiButton>();
        // The listener keeps the raw pointer, so the counter must outlive any click the button can
        // still raise.
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
};

} // namespace

TEST_F(UiPointer, HitTestingPicksTheTopMostVisibleEnabledRaycastElement) {
    SceneObject* c = canvas();
    SceneObject* back = imageElement(c, "Back", kWholeScreen);
    SceneObject* a = imageElement(c, "A", centred({0, 0}, {400, 400})); // x 340..740
    imageElement(a, "AChild", centred({-100, 0}, {100, 100}));          // x 390..490, over its parent
    imageElement(c, "B", centred({300, 0}, {400, 400}));                // x 640..1040, over A's right side
    // Each of these covers the whole screen, later than everything, and must be passed over.
    SceneObject* hidden = imageElement(c, "Hidden", kWholeScreen);
    hidden->setActive(false);
    SceneObject* hiddenParent = element(c, "HiddenParent", kWholeScreen);
    imageElement(hiddenParent, "InHiddenParent", kWholeScreen);
    hiddenParent->setActive(false);
    imageElement(c, "Disabled", kWholeScreen)->getComponent<UiImage>()->setEnabled(false);
    imageElement(c, "NotReceivingPointer", kWholeScreen)->getComponent<UiImage>()->receivesPointer = false;
    element(c, "PlainText", kWholeScreen)->addComponent<UiText>()->text = "over everything";

    const struct {
        Vec2 point;
        const char* want;
    } cases[] = {
        {{100, 100}, "Back"}, {{360, 960}, "A"},   {{440, 960}, "AChild"},
        {{690, 960}, "B"},    {{1000, 1100}, "B"}, {{540, 1300}, "Back"},
    };
    for (auto& k : cases) EXPECT_EQ(nameOf(ui.elementAt(k.point)), k.want) << "at " << k.point.x << ", " << k.point.y;

    back->setActive(false);
    EXPECT_EQ(ui.elementAt({100, 100}), nullptr);
    // Text takes presses only when asked to.
    SceneObject* text = element(c, "Caption", kWholeScreen);
    text->addComponent<UiText>()->receivesPointer = true;
    EXPECT_EQ(nameOf(ui.elementAt({100, 100})), "Caption");
}

TEST_F(UiPointer, LaterCanvasesTakePressesFirstByTheirSortOrder) {
    SceneObject* front = canvas("Front");
    imageElement(front, "FrontImage", kWholeScreen);
    SceneObject* back = canvas("Back");
    imageElement(back, "BackImage", kWholeScreen);
    // Scene order alone: the later canvas is on top.
    EXPECT_EQ(nameOf(ui.elementAt({10, 10})), "BackImage");
    // The new order must count at once: the next query comes before any frame has run.
    front->getComponent<Canvas>()->sortOrder = 1;
    EXPECT_EQ(nameOf(ui.elementAt({10, 10})), "FrontImage");
    frame();
    // The size is asserted first because `back()` on an empty list is undefined. Drawing goes from
    // back to front, so the element that takes the press is also the last one drawn.
    ASSERT_EQ(ui.drawList().items.size(), 2u);
    EXPECT_EQ(ui.drawList().sources.back()->name, "FrontImage");
}

TEST_F(UiPointer, AClickOnTheSameElementRaisesOnClickOnceAndCallsTheBoundOperation) {
    SceneObject* c = canvas();
    SceneObject* probeObject = scene->createObject("Probe");
    auto* probe = probeObject->addComponent<PressProbe>();
    int clicks = 0;
    UiButton* play = button(c, "Play", centred({0, 0}, {300, 120}), &clicks);
    // The binding finds the operation by its registered name, as scene data does, and sits beside
    // the listener that `button` added. One click must therefore raise both counters.
    play->onClick.bindings().push_back(
        {Ref<Behaviour>(probe), TypeRegistry::find("PressProbe")->findOp("Poke"), {}, false});

    const Vec2 centre = ui.elementCenter(play->object());
    press(centre);
    frame();
    EXPECT_TRUE(play->isPressed());
    EXPECT_EQ(clicks, 0) << "a press alone is not a click";
    release(centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(probe->pokes, 1);
    EXPECT_FALSE(play->isPressed());
    // Idle frames after the release would expose a click that is raised again while nothing new is
    // queued.
    frame();
    frame();
    EXPECT_EQ(clicks, 1) << "one click raises once";

    // Dragged off and back before the release still counts: it ended where it began.
    press(centre);
    move({10, 10});
    // The button spans x 390 to 690, so 100 to the right of its centre, at 640, is still on it,
    // while (10, 10) was well outside.
    move(centre + Vec2{100, 0});
    release(centre + Vec2{100, 0});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointer, APressReleasedOnAnotherElementRaisesNothing) {
    SceneObject* c = canvas();
    int left = 0, right = 0;
    UiButton* a = button(c, "Left", centred({-300, 0}, {200, 200}), &left);
    UiButton* b = button(c, "Right", centred({300, 0}, {200, 200}), &right);
    // The centres are (240, 960) and (840, 960). The buttons end at 340 and begin at 740, so a
    // drag from one to the other really changes element.
    const Vec2 pa = ui.elementCenter(a->object()), pb = ui.elementCenter(b->object());
    press(pa);
    move(pb);
    release(pb);
    press(pb);
    release({540, 1800}); // over nothing at all
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_FALSE(a->isPressed());
    EXPECT_FALSE(b->isPressed());
}

// A touch is answered in its own frame: onPress comes with the press, whether
// or not the click is completed; a button that is not interactable stays quiet.
TEST_F(UiPointer, APressRaisesOnPressAtOnceAndOnlyOnInteractableButtons) {
    SceneObject* c = canvas();
    int clicks = 0, presses = 0, quietPresses = 0;
    UiButton* a = button(c, "Left", centred({-300, 0}, {200, 200}), &clicks);
    a->onPress.addListener([&] { ++presses; });
    int unused = 0;
    UiButton* q = button(c, "Right", centred({300, 0}, {200, 200}), &unused);
    q->interactable = false;
    q->onPress.addListener([&] { ++quietPresses; });
    const Vec2 pa = ui.elementCenter(a->object()), pq = ui.elementCenter(q->object());
    press(pa);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0);
    release({540, 1800}); // dragged off: no click, the press was still answered
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0);
    press(pa);
    release(pa);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(clicks, 1);
    press(pq);
    release(pq);
    EXPECT_EQ(quietPresses, 0);
}

TEST_F(UiPointer, PressesOnAButtonsChildrenReachTheButtonUnlessTheyHaveTheirOwn) {
    SceneObject* c = canvas();
    int outer = 0, inner = 0;
    UiButton* panel = button(c, "Panel", centred({0, 0}, {600, 600}), &outer);
    SceneObject* caption = element(&panel->object(), "Caption", centred({0, 200}, {400, 100}));
    caption->addComponent<UiText>()->receivesPointer = true;
    UiButton* close = button(&panel->object(), "Close", centred({200, -200}, {100, 100}), &inner);

    click(ui.elementCenter(*caption));
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    click(ui.elementCenter(close->object()));
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    // A non-interactable button still covers what is under it, but raises nothing.
    close->interactable = false;
    click(ui.elementCenter(close->object()));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

TEST_F(UiPointer, BehavioursOnTheElementHearThePressAndItsReleaseWhereverItHappens) {
    SceneObject* c = canvas();
    SceneObject* pad = imageElement(c, "Pad", centred({0, 0}, {200, 200}));
    auto* probe = pad->addComponent<PressProbe>();
    frame(); // first-frame calls
    press({540, 960});
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 0);
    // (20, 20) is far outside the pad, which spans 440 to 640 by 860 to 1060. The up call goes to
    // the element that took the press, not to the one under the release.
    move({20, 20});
    release({20, 20});
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
    // A press that misses the element tells it nothing.
    press({20, 20});
    release({540, 960});
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
}

TEST_F(UiPointer, ReportsWhetherThePointerAndTheHeldPressBelongToTheInterface) {
    SceneObject* c = canvas();
    imageElement(c, "Hud", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200}}); // a bar along the top
    // The bar hangs from the top edge and is 200 high, so it covers y from 1720 to 1920: 1850 is
    // on it and 900 is not.
    move({540, 1850});
    EXPECT_TRUE(ui.pointerOverUi());
    move({540, 900});
    EXPECT_FALSE(ui.pointerOverUi());

    press({540, 900});
    EXPECT_FALSE(ui.pressStartedOnUi());
    move({540, 1850}); // dragging onto the interface does not make it an interface press
    EXPECT_FALSE(ui.pressStartedOnUi());
    release({540, 1850});

    press({540, 1850});
    move({540, 900});
    // The two answers now differ: where the press began stays fixed until the release, while
    // `pointerOverUi` follows the pointer.
    EXPECT_TRUE(ui.pressStartedOnUi());
    EXPECT_FALSE(ui.pointerOverUi());
    release({540, 900});
    EXPECT_FALSE(ui.pressStartedOnUi());
}

// What a level's own code reads of the finger each frame.
class WorldFinger : public Behaviour {
public:
    int downs = 0, heldFrames = 0, ups = 0;
    void onUpdate() override {
        downs += input().pointerDown();
        heldFrames += input().pointerHeld();
        ups += input().pointerUp();
    }
};

// A press that lands on a panel is the interface's from its first frame to its
// release: the level beneath sees none of it, and the next press on the open
// screen is the level's again, even one that comes in the frame of the release.
TEST_F(UiPointer, APressTakenByAPanelNeverReachesTheLevel) {
    SceneObject* c = canvas();
    imageElement(c, "Panel", {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}); // the upper half
    auto* finger = scene->createObject("Level")->addComponent<WorldFinger>();
    frame();
    press({540, 1500});
    frame();
    move({540, 300}); // dragged off the panel: still the panel's press
    release({540, 300});
    EXPECT_EQ(finger->downs, 0);
    EXPECT_EQ(finger->heldFrames, 0);
    EXPECT_EQ(finger->ups, 0);
    frame();
    EXPECT_FALSE(engine.input().pointerCaptured());

    press({540, 300});
    release({540, 300});
    EXPECT_EQ(finger->downs, 1);
    EXPECT_GE(finger->heldFrames, 1);
    EXPECT_EQ(finger->ups, 1);
    // Fire1 follows the world's view too.
    press({540, 1500});
    EXPECT_FALSE(engine.input().button("Fire1"));
    release({540, 1500});

    // An element that drives the world (a screen joystick) shares its press:
    // the level reads the finger, colliders still take nothing from it.
    SceneObject* stick = imageElement(c, "Stick", {{0, 0}, {1, 0.25f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    stick->addComponent<ScreenJoystick>();
    frame();
    const int downs = finger->downs;
    press({540, 200});
    EXPECT_EQ(finger->downs, downs + 1);
    EXPECT_TRUE(engine.input().pointerCaptured());
    release({540, 200});
}

TEST_F(UiPointer, HidingAButtonWhilePressedCancelsTheClick) {
    SceneObject* c = canvas();
    int clicks = 0;
    UiButton* b = button(c, "Next", centred({0, 0}, {200, 200}), &clicks);
    press({540, 960});
    b->object().setActive(false);
    // No frame runs between hiding and this check, so the pressed state has to be dropped by the
    // deactivation itself.
    EXPECT_FALSE(b->isPressed());
    release({540, 960});
    // Shown again before the release: the press was still given up when it went.
    press({540, 960});
    b->object().setActive(false);
    frame();
    b->object().setActive(true);
    release({540, 960});
    EXPECT_EQ(clicks, 0);
    // A full click on the visible button still counts, so a cancelled press leaves nothing behind
    // that blocks later ones.
    click({540, 960});
    EXPECT_EQ(clicks, 1);
}
