/*
 * Draws interface items through the renderer into the shared GL context and judges them by the
 * pixels read back. Each test fills the fixture's frame with images, text, rectangles or labels,
 * calls draw(), then samples single pixels or counts matching ones over the whole picture.
 * Positions are in pixels from the bottom-left corner, with y going up. The renderer and the frame
 * last for a whole test, so a test that draws several pictures resets the frame in between;
 * otherwise the earlier items would be drawn again.
 */
#include <gtest/gtest.h>

#include "engine/render_gl/Renderer.h"
#include "tests/engine/render_gl/RenderGlTestSupport.h"

#include <cmath>

namespace sb::testing {
namespace {

const ColorRgba kBackground{0, 0, 0, 1};

// Tests that call frame_.reset() still compare against kBackground afterwards, so they rely on the
// frame being cleared to black after a reset as well.
class RenderGlUi : public ::testing::Test {
protected:
    RenderGlUi() : renderer_(sharedContext()) { frame_.clearColor = kBackground; }
    Image draw() {
        renderer_.draw(frame_);
        return sharedContext().readPixels();
    }
    // Judged against the background and not against the item's colour, so one test of a pixel
    // serves white, red or blue items alike.
    static bool ink(Rgba8 p) { return differs(p, kBackground, 24); }
    Renderer renderer_;
    RenderFrame frame_;
};

TEST_F(RenderGlUi, FillAmountShowsThatFractionFromItsOrigin) {
    struct Case {
        const char* name;
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float fill;
        // A negative x means the case has no such point: a full fill has no empty spot and an
        // empty fill no filled one, and that check is skipped.
        Vec2 filledPoint, emptyPoint; // in the rect, 0..1
    };
    // The radial points follow from the sweep. From the right clockwise, five eighths runs 225
    // degrees: down, left and up to the top-left corner. (0.25, 0.25) lies 135 degrees into it and
    // is filled; (0.9, 0.6) lies just above the start, about 346 degrees round, and stays empty.
    const Case cases[] = {
        {"horizontal from the left, half",
         FillMethod::Horizontal,
         FillOrigin::Left,
         true,
         0.5f,
         {0.1f, 0.5f},
         {0.9f, 0.5f}},
        {"horizontal from the right, a third",
         FillMethod::Horizontal,
         FillOrigin::Right,
         true,
         1 / 3.0f,
         {0.9f, 0.5f},
         {0.5f, 0.5f}},
        {"vertical from the bottom, 0.3",
         FillMethod::Vertical,
         FillOrigin::Bottom,
         true,
         0.3f,
         {0.5f, 0.1f},
         {0.5f, 0.5f}},
        {"vertical from the top, 0.8", FillMethod::Vertical, FillOrigin::Top, true, 0.8f, {0.5f, 0.9f}, {0.5f, 0.1f}},
        {"radial from the top clockwise, a quarter",
         FillMethod::Radial,
         FillOrigin::Top,
         true,
         0.25f,
         {0.75f, 0.75f},
         {0.25f, 0.75f}},
        {"radial from the top anticlockwise, a quarter",
         FillMethod::Radial,
         FillOrigin::Top,
         false,
         0.25f,
         {0.25f, 0.75f},
         {0.75f, 0.75f}},
        {"radial from the right clockwise, five eighths",
         FillMethod::Radial,
         FillOrigin::Right,
         true,
         0.625f,
         {0.25f, 0.25f},
         {0.9f, 0.6f}},
        {"radial full", FillMethod::Radial, FillOrigin::Bottom, true, 1.0f, {0.1f, 0.1f}, {-1, -1}},
        {"nothing", FillMethod::Horizontal, FillOrigin::Left, true, 0.0f, {-1, -1}, {0.5f, 0.5f}},
        {"above one is whole", FillMethod::Vertical, FillOrigin::Bottom, true, 3.0f, {0.5f, 0.95f}, {-1, -1}},
    };
    const ScreenRect rect{40, 100, 240, 160};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_.reset();
        UiDraw& img = frame_.addUiImage(rect, {1, 1, 1, 1});
        img.fill = c.fill;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        Image shot = draw();
        const int filled = countPixels(shot, 0, 0, shot.width, shot.height, [](Rgba8 p) { return p.r > 128; });
        // The rect holds 240 * 160 = 38400 pixels, so the tolerance of 0.01 allows 384 of them for
        // edges. A third should fill about 12800. The fill of 3 is clamped here, so it must cover
        // exactly the rect and no more.
        EXPECT_NEAR(filled / (rect.width * rect.height), clamp01(c.fill), 0.01);
        const auto at = [&](Vec2 p) {
            // Maps a fraction of the rect to a pixel: {0.1, 0.5} becomes (40 + 24, 100 + 80) =
            // (64, 180).
            return shot.pixel(int(rect.x + p.x * rect.width), int(rect.y + p.y * rect.height));
        };
        if (c.filledPoint.x >= 0) {
            EXPECT_TRUE(colorNear(at(c.filledPoint), {1, 1, 1}));
        }
        if (c.emptyPoint.x >= 0) {
            EXPECT_TRUE(colorNear(at(c.emptyPoint), kBackground));
        }
    }
}

TEST_F(RenderGlUi, TextDrawsInsideItsRectangleAndNowhereElse) {
    struct Case {
        const char* name;
        TextAlignH h;
        TextAlignV v;
    };
    const Case cases[] = {{"left top", TextAlignH::Left, TextAlignV::Top},
                          {"centre middle", TextAlignH::Center, TextAlignV::Middle},
                          {"right bottom", TextAlignH::Right, TextAlignV::Bottom}};
    const ScreenRect rect{30, 300, 300, 120};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_.reset();
        frame_.addUiText(rect, "Hello, Wörld!", 36, {1, 1, 1, 1}, c.h, c.v);
        Image shot = draw();
        const int inside = countPixels(shot, int(rect.x), int(rect.y), int(rect.right()), int(rect.top()), ink);
        const int everywhere = countPixels(shot, 0, 0, shot.width, shot.height, ink);
        // The lower bound is needed beside the equality below, which an empty picture would also
        // satisfy with 0 == 0.
        EXPECT_GT(inside, 400);
        EXPECT_EQ(inside, everywhere);
        // Checked after each of the three draws, so the figure has to cover one frame and not add
        // up. It also counts characters and not bytes: the ö takes two bytes in UTF-8.
        EXPECT_EQ(renderer_.stats().glyphsDrawn, 12); // 13 characters; the space gets no glyph
    }
}

// Where the ink of a frame lies: the mean of the inked pixels' positions.
Vec2 inkCentre(const Image& img, bool (*ink)(Rgba8)) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (ink(img.pixel(x, y))) sx += x, sy += y, ++n;
    // Without ink there is nothing to divide by, and (-1, -1) is returned. That fails all three
    // placements in the alignment test; the left-top one would pass its x limit but not its y
    // limit.
    return n ? Vec2{float(sx / n), float(sy / n)} : Vec2{-1, -1};
}

TEST_F(RenderGlUi, AlignmentMovesTheTextWithinItsRectangle) {
    const ScreenRect rect{20, 200, 320, 240};
    const auto centreFor = [&](TextAlignH h, TextAlignV v) {
        frame_.reset();
        frame_.addUiText(rect, "Go", 40, {1, 1, 1, 1}, h, v);
        return inkCentre(draw(), ink);
    };
    const Vec2 leftTop = centreFor(TextAlignH::Left, TextAlignV::Top);
    const Vec2 middle = centreFor(TextAlignH::Center, TextAlignV::Middle);
    const Vec2 rightBottom = centreFor(TextAlignH::Right, TextAlignV::Bottom);
    // With this rect the limits are x below 84 and y above 392 for left top, about (180, 320) for
    // the middle, and x above 276 and y below 248 for right bottom.
    EXPECT_LT(leftTop.x, rect.x + rect.width * 0.2f);
    EXPECT_GT(leftTop.y, rect.y + rect.height * 0.8f);
    EXPECT_NEAR(middle.x, rect.x + rect.width / 2, 6);
    EXPECT_NEAR(middle.y, rect.y + rect.height / 2, 10);
    EXPECT_GT(rightBottom.x, rect.x + rect.width * 0.8f);
    EXPECT_LT(rightBottom.y, rect.y + rect.height * 0.2f);
}

TEST_F(RenderGlUi, WrappedTextStaysWithinTheWidthOnMoreLines) {
    const ScreenRect rect{20, 100, 200, 400};
    const char* text = "the quick brown fox jumps over the lazy dog";
    // Counts pixel rows that hold any ink, not lines of text, and reports the rightmost inked
    // column through `right`.
    const auto rowsWithInk = [&](bool wrap, int& right) {
        frame_.reset();
        frame_.addUiText(rect, text, 28, {1, 1, 1, 1}, TextAlignH::Left, TextAlignV::Top, wrap);
        Image shot = draw();
        int rows = 0;
        right = 0;
        for (int y = 0; y < shot.height; ++y) {
            bool any = false;
            for (int x = 0; x < shot.width; ++x)
                if (ink(shot.pixel(x, y))) any = true, right = std::max(right, x);
            rows += any;
        }
        return rows;
    };
    int unwrappedRight = 0, wrappedRight = 0;
    const int unwrappedRows = rowsWithInk(false, unwrappedRight);
    const int wrappedRows = rowsWithInk(true, wrappedRight);
    EXPECT_GT(unwrappedRight, rect.right()); // one long line runs out of the rect
    EXPECT_LE(wrappedRight, rect.right());
    // The single line holds every letter of the text, so no wrapped line can ink more rows than it
    // does. More than three times its rows therefore needs at least four lines.
    EXPECT_GT(wrappedRows, 3 * unwrappedRows);
}

TEST_F(RenderGlUi, AwkwardStringsAreDrawnWithoutTrouble) {
    // In the fourth string \xC3 starts a two-byte UTF-8 sequence that the following space breaks
    // off, and \xFF and \xFE never occur in UTF-8. The text around them must still be drawn.
    const char* strings[] = {"", "\n\n", "   ", "bad \xC3 bytes \xFF\xFE end", "Ça été Über ñ £5 ©", "a\tb\r\n"};
    for (const char* s : strings) {
        SCOPED_TRACE(s);
        frame_.reset();
        frame_.addUiText({10, 10, 340, 200}, s, 30, {1, 1, 1, 1}, TextAlignH::Center, TextAlignV::Middle, true);
        Image shot = draw();
        // Strings of nothing but white space must leave the picture empty; one other byte is
        // enough to demand ink.
        const bool visible = std::string_view(s).find_first_not_of(" \n\r\t") != std::string_view::npos;
        EXPECT_EQ(countPixels(shot, 0, 0, shot.width, shot.height, ink) > 0, visible);
    }
}

TEST_F(RenderGlUi, BoldTextHasHeavierStrokes) {
    const auto inkOf = [&](bool bold) {
        frame_.reset();
        frame_.addUiText({10, 300, 340, 80}, "Level 12", 40, {1, 1, 1, 1}).bold = bold;
        Image shot = draw();
        return countPixels(shot, 0, 0, shot.width, shot.height, [](Rgba8 p) { return p.r > 128; });
    };
    EXPECT_GT(inkOf(true), inkOf(false) * 1.2);
}

TEST_F(RenderGlUi, ItemsDrawInListOrderWithAlphaBlending) {
    frame_.addUiRect({0, 0, 200, 200}, {1, 0, 0, 1});
    frame_.addUiRect({100, 0, 200, 200}, {0, 0, 1, 1});
    frame_.addUiRect({0, 300, 200, 100}, {1, 1, 1, 0.5f});  // half white over black
    // Spans x from 50 to 150, so it lies over red up to x = 100 and over blue beyond. The same
    // item is checked on both: 0.25 green + 0.75 red at (60, 60) and 0.25 green + 0.75 blue at
    // (120, 60).
    frame_.addUiRect({50, 50, 100, 100}, {0, 1, 0, 0.25f}); // a quarter green over red
    Image shot = draw();
    EXPECT_TRUE(colorNear(shot.pixel(20, 20), {1, 0, 0}));
    EXPECT_TRUE(colorNear(shot.pixel(150, 20), {0, 0, 1})); // the later rect covers the earlier
    EXPECT_TRUE(colorNear(shot.pixel(20, 350), {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(colorNear(shot.pixel(60, 60), {0.75f, 0.25f, 0}));
    EXPECT_TRUE(colorNear(shot.pixel(120, 60), {0, 0.25f, 0.75f}));
}

TEST_F(RenderGlUi, InterfaceDrawsOverTheWorld) {
    MeshData box = makeBox(4);
    RenderMaterial m;
    // Unlit, so the box shows plain white although the test adds no light.
    m.lit = false;
    frame_.camera.position = Vec3::zero();
    frame_.addMesh(&box, 1, Mat4::trs({0, 0, 5}, Quat::identity(), Vec3::one()), m);
    frame_.addUiRect({170, 310, 20, 20}, {0, 0, 1, 1});
    Image shot = draw();
    EXPECT_TRUE(colorNear(shot.pixel(180, 320), {0, 0, 1}));
    // Ten pixels left of the blue rect, which starts at x = 170: the box is really there behind
    // it.
    EXPECT_TRUE(colorNear(shot.pixel(160, 320), {1, 1, 1}));
}

TEST_F(RenderGlUi, ClipRectangleHidesWhatFallsOutsideIt) {
    UiDraw& r = frame_.addUiRect({0, 0, 360, 640}, {1, 1, 1, 1});
    r.clip = true;
    r.clipRect = {100, 200, 50, 60};
    Image shot = draw();
    // The clip edges fall on whole pixels, so the count must be exact, with no tolerance.
    EXPECT_EQ(countPixels(shot, 0, 0, shot.width, shot.height, ink), 50 * 60);
    EXPECT_TRUE(colorNear(shot.pixel(120, 230), {1, 1, 1}));
}

TEST_F(RenderGlUi, RotationTurnsAboutThePivot) {
    UiDraw& r = frame_.addUiRect({100, 300, 160, 20}, {1, 1, 1, 1}); // wide and flat
    r.rotation = 90;
    Image shot = draw();
    // Turned about its centre (180, 310) it stands 160 tall and 20 wide.
    EXPECT_TRUE(colorNear(shot.pixel(180, 380), {1, 1, 1}));
    EXPECT_TRUE(colorNear(shot.pixel(180, 240), {1, 1, 1}));
    // This point was inside the bar before the turn.
    EXPECT_TRUE(colorNear(shot.pixel(110, 310), kBackground));
    EXPECT_NEAR(countPixels(shot, 0, 0, shot.width, shot.height, ink), 160 * 20, 80);

    frame_.reset();
    UiDraw& pinned = frame_.addUiRect({100, 300, 160, 20}, {1, 1, 1, 1});
    pinned.rotation = 90;
    // A quarter turn anticlockwise takes an offset (dx, dy) from the pivot to (-dy, dx). The bar's
    // 160 by 20 from (100, 300) therefore lands on x 80 to 100 and y 300 to 460, with (90, 380) in
    // its middle.
    pinned.pivot = {0, 0}; // about its bottom-left corner: it now stands to the corner's left
    shot = draw();
    EXPECT_TRUE(colorNear(shot.pixel(90, 380), {1, 1, 1}));
    EXPECT_TRUE(colorNear(shot.pixel(180, 310), kBackground));
}

TEST_F(RenderGlUi, GuiLabelsHangFromTheirPointAboveEverything) {
    frame_.addUiRect({0, 0, 360, 640}, {0, 0, 1, 1}); // listed later than nothing: labels still on top
    frame_.addGuiLabel({20, 600}, "FPS 60", 24, {1, 1, 0, 1});
    Image shot = draw();
    // The low limit on blue drops edge pixels that are largely mixed with the blue behind the
    // letters.
    const auto yellow = [](Rgba8 p) { return p.r > 150 && p.g > 150 && p.b < 100; };
    const int below = countPixels(shot, 20, 570, 200, 600, yellow);
    EXPECT_GT(below, 50);
    // Equal counts mean that no part of the label rises above its point at y = 600 or starts left
    // of x = 20.
    EXPECT_EQ(countPixels(shot, 0, 0, shot.width, shot.height, yellow), below);
}

} // namespace
} // namespace sb::testing
