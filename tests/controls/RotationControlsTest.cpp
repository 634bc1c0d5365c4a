// Rotation by drag within a band, and rotation of the pressed object, under a
// finger moved through the engine's input and pointer path.
#include "controls/DragMouseToRotate.h"
#include "controls/RotateClickedObject.h"

#include "engine/physics/BoxShape.h"
#include "tests/controls/ControlsWorld.h"

#include <cmath>

using namespace sb;
using namespace sbtest;

namespace {

// The local Y angle on the -180..180 scale.
float yawOf(const Behaviour* b) {
    // Angles above 180 lose a full turn: 300 becomes -60, while 180 itself stays 180.
    float y = b->transform().localEulerAngles().y;
    return y > 180 ? y - 360 : y;
}

class Rotate : public ControlsWorld {
protected:
    // The start angle is set before the component is added and the band straight after, all inside
    // the callback, so no frame can run with the default band in between.
    DragMouseToRotate* rotator(float startYaw, float lo, float hi) {
        DragMouseToRotate* r = nullptr;
        make("Table", {0, 0, 0}, [&](SceneObject& o) {
            o.transform().setLocalEulerAngles({0, startYaw, 0});
            r = o.addComponent<DragMouseToRotate>();
            r->minClamp = lo;
            r->maxClamp = hi;
        });
        return r;
    }
    // The box gives a press something to hit; without it the object could not be picked.
    RotateClickedObject* clicked(Vec3 at) {
        RotateClickedObject* r = nullptr;
        make("Mannequin", at, [&](SceneObject& o) {
            o.addComponent<BoxShape>();
            r = o.addComponent<RotateClickedObject>();
        });
        return r;
    }
};

} // namespace

// The turn is -(x + y) * 0.4 degrees. Travel of (10, 10) gives -8 and (-5, -5) gives 4, while (10,
// -10) cancels out to 0.
TEST_F(Rotate, RightAndUpBothTurnTheNegativeWayWithTheSameWeight) {
    const struct {
        Vec2 travel; // pixels, y up
        float turn;  // degrees at sensitivity 0.4
    } cases[] = {
        {{10, -10}, 0}, {{10, 10}, -8}, {{-10, 0}, 4}, {{0, 25}, -10}, {{-5, -5}, 4}, {{0, 0}, 0},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh object at yaw 0, so the turn of one case can't add to the next.
        DragMouseToRotate* r = rotator(0, -180, 180);
        frames(1);
        press(kCentre);
        frames(1);
        EXPECT_NEAR(yawOf(r), 0, 1e-4f) << "no turn in the press frame";
        moveTo(kCentre + c.travel);
        frames(1);
        EXPECT_NEAR(yawOf(r), c.turn, 1e-3f) << c.travel.x << ", " << c.travel.y;
        frames(3); // the reference moved with the finger: no more turn while it rests
        EXPECT_NEAR(yawOf(r), c.turn, 1e-3f) << c.travel.x << ", " << c.travel.y;
        release();
        frames(1);
        scene->destroy(&r->object());
        frames(1);
    }
}

// The angle is brought to the -180..180 scale before it is clamped, and the clamp applies even if
// the finger never moves. A start of 200 counts as -160, inside -170..170, and is left alone;
// clamped as a raw 200 it would end at 170.
TEST_F(Rotate, TheBandIsReadOnTheMinus180To180Scale) {
    const struct {
        float start, lo, hi;
        float want;
    } cases[] = {
        {300, -45, 45, -45},                                             // 300 counts as -60
        {30, 0, 0, 0},                                                   // the default band holds it at 0
        {200, -170, 170, -160}, {170, -45, 45, 45}, {330, -45, 45, -30}, // inside: left alone
        {181, -180, 180, -179},
    };
    for (const auto& c : cases) {
        DragMouseToRotate* r = rotator(c.start, c.lo, c.hi);
        frames(1);
        press(kCentre);
        frames(2); // held still: the band applies in the first held frame
        EXPECT_NEAR(yawOf(r), c.want, 1e-3f) << "from " << c.start << " in " << c.lo << ".." << c.hi;
        release();
        frames(1);
        scene->destroy(&r->object());
        frames(1);
    }
}

TEST_F(Rotate, ADragKeepsTurningUntilTheBandAndStopsAtTheRelease) {
    DragMouseToRotate* r = rotator(0, -45, 45);
    frames(1);
    press(kCentre);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        // The position is counted from the centre, so each pass moves the finger 25 pixels further
        // left, and 25 * 0.4 = 10 degrees. The yaw reads 40 in frame 4, then stays at 45 from
        // frame 5 on.
        moveTo(kCentre + Vec2{-25.0f * i, 0}); // +10 degrees a frame
        frames(1);
        EXPECT_NEAR(yawOf(r), std::min(10.0f * i, 45.0f), 1e-3f) << "frame " << i;
    }
    release();
    frames(1);
    moveTo(kCentre + Vec2{400, 0});
    frames(3);
    EXPECT_NEAR(yawOf(r), 45, 1e-3f) << "no turn after the release";
}

// The first drag starts three units to the side and must leave both the flag and the angle alone;
// the second starts on the object and must turn it until the release.
TEST_F(Rotate, TheClickedObjectTurnsOnlyForADragThatBeganOnIt) {
    RotateClickedObject* r = clicked({0, 0, 0});
    frames(1);
    // Off the collider: ignored.
    press(screenOf({3, 0, 0}));
    frames(1);
    moveTo(finger + Vec2{100, 100});
    frames(2);
    release();
    frames(1);
    EXPECT_FALSE(r->_isRotating);
    EXPECT_NEAR(yawOf(r), 0, 1e-4f);

    // On it: 10 right and 10 up is -8 degrees; no band, so it goes on past 180.
    press(screenOf({0, 0, 0}));
    frames(1);
    EXPECT_TRUE(r->_isRotating);
    moveTo(finger + Vec2{10, 10});
    frames(1);
    EXPECT_NEAR(yawOf(r), -8, 1e-3f);
    moveTo(finger + Vec2{-500, 0});
    frames(1);
    // Read raw here: -8 plus 500 * 0.4 = 200 gives 192, which yawOf would show as -168.
    EXPECT_NEAR(r->transform().localEulerAngles().y, 192, 1e-2f);
    release();
    frames(1);
    moveTo(finger + Vec2{300, 0});
    frames(2);
    EXPECT_NEAR(r->transform().localEulerAngles().y, 192, 1e-2f) << "stopped at the release";
    EXPECT_EQ(r->_sensitivity, 0.4f);
}

TEST_F(Rotate, BothTurnAboutTheObjectsOwnVerticalAxis) {
    // Tilted forward: a turn about the world's vertical, or about any other axis,
    // would tip its own up axis.
    for (bool banded : {true, false}) {
        Behaviour* r = banded ? static_cast<Behaviour*>(rotator(0, -180, 180)) : clicked({0, 0, 0});
        r->transform().setEulerAngles({30, 0, 0});
        frames(1);
        const Vec3 up = r->transform().up();
        press(screenOf({0, 0, 0}));
        frames(1);
        moveTo(finger + Vec2{-100, 0}); // 40 degrees at sensitivity 0.4
        frames(1);
        const char* which = banded ? "DragMouseToRotate" : "RotateClickedObject";
        EXPECT_NEAR(Vec3::distance(up, r->transform().up()), 0, 1e-4f) << which << ": its own up axis stays";
        EXPECT_NEAR(Quat::angle(Quat::fromEuler({30, 0, 0}), r->transform().rotation()), 40, 0.05f) << which;
        release();
        frames(1);
        scene->destroy(&r->object());
        frames(1);
    }
}

// One press drives both components: the table needs no hit, and the other object lies under the
// finger. The 50 pixels to the left turn each by 20 degrees.
TEST_F(Rotate, SwitchedOffMidDragNeitherTurnsOnByItselfNorJumpsWhenBackOn) {
    DragMouseToRotate* table = rotator(0, -180, 180);
    RotateClickedObject* clickedOne = clicked({0, 0, 0});
    frames(1);
    press(screenOf({0, 0, 0}));
    frames(1);
    moveTo(finger + Vec2{-50, 0});
    frames(1);
    ASSERT_NEAR(yawOf(table), 20, 1e-3f);
    ASSERT_NEAR(yawOf(clickedOne), 20, 1e-3f);
    // Both are off while the finger moves on and lifts, so neither sees the release. If the old
    // drag lived on, the 300 pixels travelled since would add 120 degrees once they are back on.
    table->setEnabled(false);
    clickedOne->setEnabled(false);
    moveTo(finger + Vec2{-200, 0});
    frames(1);
    release();
    frames(1);
    table->setEnabled(true);
    clickedOne->setEnabled(true);
    moveTo(finger + Vec2{-100, 0}); // the finger moves while up: nothing to turn
    frames(2);
    EXPECT_NEAR(yawOf(table), 20, 1e-3f);
    EXPECT_NEAR(yawOf(clickedOne), 20, 1e-3f);
    EXPECT_FALSE(table->_isRotating || clickedOne->_isRotating);
}
