/*
 * Drives an on-screen stick with simulated presses, moves and releases, and checks both the values
 * it reports and where its knob is drawn. The fixture nests a knob in a square background, so each
 * test starts from the same stick at rest. A press has to land on the background before moves
 * count, and a release or hiding the stick ends the hold. Values are offsets divided by the
 * radius, so the expected numbers can be worked out by hand.
 */
#include "UiTestSupport.h"

#include "engine/ui/ScreenJoystick.h"

#include <cmath>

using namespace sb;
using sbtest::RectLayout;

namespace {

class Joystick : public sbtest::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        SceneObject* c = canvas();
        // Centred on (300, 300) canvas units, radius 100.
        background = imageElement(c, "Stick", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200}});
        // Anchored and pivoted at the middle of the background, so a zero offset is the rest
        // position.
        knob = imageElement(background, "Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
        stick = background->addComponent<ScreenJoystick>();
        stick->handle = Ref<UiRect>(knob->getComponent<UiRect>());
    }
    // Presses at the centre, then moves by `offset` screen pixels.
    void hold(Vec2 offset) {
        press(centre);
        move(centre + offset);
    }
    Vec2 knobCentre() const {
        // The drawn rect starts at its lowest x and y, so half the size is added: at rest 260 + 80
        // / 2 = 300.
        ScreenRect r = drawnRect(*knob);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    const Vec2 centre{300, 300};
    SceneObject* background = nullptr;
    SceneObject* knob = nullptr;
    ScreenJoystick* stick = nullptr;
};

} // namespace

// An offset of (200, 200) over 100 is (2, 2), of length 2.83, and is shortened to (0.707, 0.707)
// with its direction kept. (10, 10) has length 0.14, below a dead zone of 0.2, and gives zero. At
// 0.3 the value is not stretched over the remaining range, which would give 0.125.
TEST_F(Joystick, ValuesAreTheOffsetOverTheRadiusWithinTheUnitCircle) {
    const struct {
        Vec2 offset;
        float deadZone;
        Vec2 want;
    } cases[] = {
        {{50, 0}, 0, {0.5f, 0}},
        {{0, -100}, 0, {0, -1}},
        {{60, 80}, 0, {0.6f, 0.8f}},
        {{300, 0}, 0, {1, 0}}, // far past the rim: length 1
        {{200, 200}, 0, {0.70710678f, 0.70710678f}},
        {{10, 10}, 0.2f, {0, 0}},   // inside the dead zone
        {{30, 0}, 0.2f, {0.3f, 0}}, // just outside it: the raw value
    };
    for (auto& k : cases) {
        stick->deadZone = k.deadZone;
        hold(k.offset);
        EXPECT_TRUE(stick->isHeld());
        EXPECT_NEAR(stick->horizontal(), k.want.x, 1e-5f) << k.offset.x << ", " << k.offset.y;
        EXPECT_NEAR(stick->vertical(), k.want.y, 1e-5f) << k.offset.x << ", " << k.offset.y;
        // The pointer may be far outside by now, (600, 300) in the fourth case, and letting go
        // there must still end the hold.
        release(centre + k.offset);
        EXPECT_FALSE(stick->isHeld());
        EXPECT_EQ(stick->direction(), (Vec2{0, 0})) << "released: back to rest";
    }
}

TEST_F(Joystick, TheKnobFollowsTheValuesAndReturnsOnRelease) {
    hold({60, 80});
    frame(); // drawn after the move
    Vec2 k = knobCentre();
    // 300 + 0.6 * 100 across, and 300 + 0.8 * 100 up on the next line.
    EXPECT_NEAR(k.x, 360, 1e-3f);
    EXPECT_NEAR(k.y, 380, 1e-3f);
    stick->handleRange = 0.5f;
    move(centre + Vec2{300, 0});
    k = knobCentre();
    EXPECT_NEAR(k.x, 350, 1e-3f) << "half a radius of travel at full deflection";
    EXPECT_NEAR(k.y, 300, 1e-3f);
    release(centre);
    frame();
    k = knobCentre();
    EXPECT_NEAR(k.x, 300, 1e-3f);
    EXPECT_NEAR(k.y, 300, 1e-3f);
}

TEST_F(Joystick, OnlyAPressThatStartsInsideTheAreaMovesIt) {
    // The background covers 200 to 400 on both axes, so this press misses it, and dragging in
    // afterwards must not take hold.
    press({800, 800});
    move(centre + Vec2{50, 0});
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->direction(), (Vec2{0, 0}));
    release(centre);
    // Pressing on the knob is pressing the joystick.
    press(centre);
    move(centre + Vec2{0, 40});
    EXPECT_NEAR(stick->vertical(), 0.4f, 1e-5f);
    release(centre);
}

TEST_F(Joystick, ReadsInCanvasUnitsOnAnyScreenAndOnTheAxesAskedFor) {
    engine.setScreenSize(540, 960);
    const Vec2 half = centre * 0.5f; // the centre in pixels; the radius is 50 pixels
    press(half);
    // 25 pixels over a 50 pixel radius is 0.5. Dividing by the 100 canvas units instead would give
    // 0.25.
    move(half + Vec2{25, -25});
    EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(stick->vertical(), -0.5f, 1e-5f);
    // Changed in the middle of a hold: the next move gives 20 / 50 = 0.4 across, while the 40
    // pixels upwards are dropped.
    stick->axes = JoystickAxes::Horizontal;
    move(half + Vec2{20, 40});
    EXPECT_NEAR(stick->horizontal(), 0.4f, 1e-5f);
    EXPECT_EQ(stick->vertical(), 0);
    release(half);
}

TEST_F(Joystick, HidingItWhileHeldPutsItAtRest) {
    hold({100, 0});
    EXPECT_NEAR(stick->horizontal(), 1, 1e-6f);
    background->setActive(false);
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(stick->horizontal(), 0);
    // The pointer is still down when the stick comes back, yet moving it does nothing, because a
    // hold has to begin with a new press.
    background->setActive(true);
    move(centre + Vec2{50, 0});
    EXPECT_EQ(stick->horizontal(), 0) << "the press was given up while hidden";
    release(centre);
}

TEST_F(Joystick, BadSceneValuesAreReportedAndClamped) {
    LogCapture log;
    SceneObject* o = scene->createObject("Other");
    // Off while the bad values are written, so that they are in place when the object is switched
    // on.
    o->setActive(false);
    auto* j = o->addComponent<ScreenJoystick>();
    j->deadZone = 1.5f;
    j->handleRange = -2;
    o->setActive(true);
    EXPECT_EQ(log.count(LogLevel::Error, "ScreenJoystick.deadZone"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "ScreenJoystick.handleRange"), 1);
    EXPECT_LT(j->deadZone, 1);
    // A range of -2 becomes 1, full travel, and not 0.
    EXPECT_EQ(j->handleRange, 1);
}
