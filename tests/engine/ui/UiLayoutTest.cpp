/*
 * Lays out UI elements on canvases and compares the drawn rectangles, in screen pixels with y
 * pointing up, with values worked out by hand. A test builds elements, sets the screen size where
 * it matters, runs frame() and then reads the draw list, so changes to the layout show there only
 * after the next frame. The other tests query Canvas and UiRect directly or check what is logged
 * for bad setups. The canvas is designed for 1080x1920, where one canvas unit is one pixel.
 */
#include "UiTestSupport.h"

#include <cmath>

using namespace sb;
using sbtest::RectLayout;

namespace {

class UiLayout : public sbtest::UiWorld {};

void expectRect(const ScreenRect& got, const ScreenRect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// One layout with the rectangle expected on each of three screens. The layout lists the lower
// anchor, upper anchor, pivot, offset and size, where size is added to the span between the
// anchors.
struct LayoutCase {
    const char* name;
    RectLayout layout;
    ScreenRect at1080x1920;
    ScreenRect at540x960;   // the same layout, half the pixels
    ScreenRect at1080x2340; // a taller phone: same width, more height
};

} // namespace

TEST_F(UiLayout, AnchorsPivotAndSizePlaceTheRectOnEveryScreen) {
    // For the right-edge case the pivot lands at (1080 - 10, 960). Taking off the full width and a
    // quarter of the height gives (970, 910). The stretched bar is 1080 - 40 = 1040 wide, so a
    // negative size acts as a margin.
    const LayoutCase cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
         {440, 910, 200, 100},
         {220, 455, 100, 50},
         {440, 1120, 200, 100}},
        {"top-left corner, moved in",
         {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {300, 80}},
         {20, 1810, 300, 80},
         {10, 905, 150, 40},
         {20, 2230, 300, 80}},
        {"bottom bar stretched across",
         {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 120}},
         {20, 10, 1040, 120},
         {10, 5, 520, 60},
         {20, 10, 1040, 120}},
        {"whole screen",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {0, 0, 1080, 1920},
         {0, 0, 540, 960},
         {0, 0, 1080, 2340}},
        {"right edge, pivot off centre",
         {{1, 0.5f}, {1, 0.5f}, {1, 0.25f}, {-10, 0}, {100, 200}},
         {970, 910, 100, 200},
         {485, 455, 50, 100},
         {970, 1120, 100, 200}},
    };
    SceneObject* c = canvas();
    std::vector<SceneObject*> objects;
    for (const auto& k : cases) objects.push_back(imageElement(c, k.name, k.layout));

    // The member pointer selects which expected rectangle of a case belongs to this screen, so one
    // loop serves the three sizes.
    struct Screen {
        int w, h;
        ScreenRect LayoutCase::*want;
    };
    for (Screen s : {Screen{1080, 1920, &LayoutCase::at1080x1920}, Screen{540, 960, &LayoutCase::at540x960},
                     Screen{1080, 2340, &LayoutCase::at1080x2340}}) {
        engine.setScreenSize(s.w, s.h);
        // Lays the canvas out again for the new size; before it, the draw list still holds the
        // previous screen's rectangles.
        frame();
        for (size_t i = 0; i < std::size(cases); ++i)
            expectRect(drawnRect(*objects[i]), cases[i].*s.want,
                       std::string(cases[i].name) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
    }
}

TEST_F(UiLayout, ChildrenAreLaidOutInTheirParentsRect) {
    SceneObject* c = canvas();
    // The pivot sits at (540 + 100, 960), and half of 400 off each way puts the corner at (440,
    // 760). The children are measured from this rectangle: the top-right corner is (840, 1160),
    // less 100 by 50 gives (740, 1110).
    SceneObject* panel = imageElement(c, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {400, 400}});
    SceneObject* corner = imageElement(panel, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50}});
    SceneObject* fill = imageElement(panel, "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    frame();
    expectRect(drawnRect(*panel), {440, 760, 400, 400}, "panel");
    expectRect(drawnRect(*corner), {740, 1110, 100, 50}, "corner");
    expectRect(drawnRect(*fill), {450, 770, 380, 380}, "inset fill");
}

TEST_F(UiLayout, LocalScaleGrowsTheElementAboutItsPivotWithItsChildrenAndText) {
    SceneObject* c = canvas();
    SceneObject* badge = imageElement(c, "Badge", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    SceneObject* label = element(badge, "Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {100, 40}});
    UiText* text = label->addComponent<UiText>();
    text->text = "42";
    text->fontSize = 30;
    badge->transform().setLocalScale({2, 2, 1});
    frame();
    // The pivot (bottom-left) stays at (100, 100); everything else doubles away from it.
    expectRect(drawnRect(*badge), {100, 100, 400, 200}, "badge");
    // Unscaled, the label would be at (200, 130) with size 100x40. Doubling its distance from
    // (100, 100) and its size gives (300, 160) and 200x80.
    expectRect(drawnRect(*label, UiKind::Text), {300, 160, 200, 80}, "label");
    EXPECT_FLOAT_EQ(ui.drawList().find(*label, UiKind::Text)->fontSize, 60);
    // The engine scale follows the screen too: half the screen, half the letters.
    engine.setScreenSize(540, 960);
    frame();
    EXPECT_FLOAT_EQ(ui.drawList().find(*label, UiKind::Text)->fontSize, 30);
}

TEST_F(UiLayout, MatchFactorBlendsWidthAndHeightRatios) {
    SceneObject* c = canvas();
    Canvas* cv = c->getComponent<Canvas>();
    const Vec2 tall{1080, 2340};
    EXPECT_FLOAT_EQ(cv->scaleFactor(tall), 1);
    cv->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(cv->scaleFactor(tall), 2340.0f / 1920.0f);
    cv->matchWidthOrHeight = 0.5f;
    // The blend is geometric: halfway between the ratios 1 and 1.21875 is their root, about 1.104,
    // not the average of 1.109.
    EXPECT_NEAR(cv->scaleFactor(tall), std::sqrt(2340.0f / 1920.0f), 1e-5f);
    // A landscape screen matched by height keeps the layout's height.
    cv->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(cv->scaleFactor({1920, 1080}), 1080.0f / 1920.0f);
}

TEST_F(UiLayout, SetPositionPutsThePivotOnTheScreenPointUnderAScaledParent) {
    SceneObject* c = canvas();
    SceneObject* holder = element(c, "Holder", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 500}});
    holder->transform().setLocalScale({0.5f, 0.5f, 1});
    SceneObject* icon = imageElement(holder, "Icon", {{0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    engine.setScreenSize(540, 960);
    UiRect* r = icon->getComponent<UiRect>();
    // Called before a frame has run at the new screen size, so it must use the current scales. The
    // point is (200, 1400) in canvas units and the holder's top-left corner (415, 1085); undoing
    // the holder's 0.5 makes the offset (-430, 630).
    r->setPosition({100, 700, 0});
    Vec3 p = r->position();
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 700, 1e-3f);
    frame();
    // 80 canvas units, times the holder's 0.5 and the screen's 0.5, centred on the point.
    expectRect(drawnRect(*icon), {90, 690, 20, 20}, "icon");
}

TEST_F(UiLayout, RotationTurnsTheRectAboutItsPivot) {
    SceneObject* c = canvas();
    SceneObject* arm = imageElement(c, "Arm", {{0, 0}, {0, 0}, {0, 0.5f}, {500, 500}, {200, 20}});
    arm->transform().setLocalEulerAngles({0, 0, 90});
    frame();
    // The rectangle is drawn unturned, with the angle in degrees and the pivot passed along beside
    // it.
    const UiDraw* d = ui.drawList().find(*arm, UiKind::Image);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->rotation, 90, 1e-3f);
    EXPECT_EQ(d->pivot, (Vec2{0, 0.5f}));
    // Turned up: the far end is now above the pivot, not to its right.
    EXPECT_EQ(ui.elementAt({600, 505}), nullptr);
    // Unturned, the arm covers x 500 to 700 and y 490 to 510, which would include (600, 505).
    // Turned, it covers x 490 to 510 and y 500 to 700, so hit testing has to follow the rotation.
    EXPECT_EQ(ui.elementAt({505, 650}), arm);
    Vec2 centre = ui.elementCenter(*arm);
    EXPECT_NEAR(centre.x, 500, 1e-3f);
    EXPECT_NEAR(centre.y, 600, 1e-3f);
}

TEST_F(UiLayout, ObjectsOutsideACanvasHaveNoPlaceOnScreen) {
    LogCapture log;
    SceneObject* loose = scene->createObject("Loose");
    UiRect* r = loose->addComponent<UiRect>();
    // Without a canvas there is no scale to work with, so the centre is reported as (-1, -1), with
    // a warning naming the object.
    EXPECT_EQ(ui.elementCenter(*loose), (Vec2{-1, -1}));
    EXPECT_EQ(log.count(LogLevel::Warning, "Loose"), 1);
    r->setPosition({10, 10, 0});
    // The move is ignored and leaves the offset at zero, so the position reads as zero too.
    EXPECT_EQ(r->offset, (Vec2{0, 0}));
    EXPECT_EQ(r->position(), (Vec3{0, 0, 0}));
}

TEST_F(UiLayout, BadCanvasValuesAreReportedAndReplaced) {
    LogCapture log;
    SceneObject* c = scene->createObject("Canvas");
    // Inactive while the fields are set, so that the canvas checks its values on activation, after
    // the bad ones are in place.
    c->setActive(false);
    Canvas* cv = c->addComponent<Canvas>();
    cv->referenceResolution = {0, 1920};
    cv->matchWidthOrHeight = 3;
    c->setActive(true);
    EXPECT_EQ(log.count(LogLevel::Error, "Canvas.referenceResolution"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Canvas.matchWidthOrHeight"), 1);
    // A single zero side is enough to have the resolution replaced, as it would otherwise be a
    // divisor in the width ratio. The match factor of 3 comes back as 1.
    EXPECT_EQ(cv->referenceResolution, (Vec2{1080, 1920}));
    EXPECT_FLOAT_EQ(cv->matchWidthOrHeight, 1);
}
