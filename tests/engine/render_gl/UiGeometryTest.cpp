#include <gtest/gtest.h>

#include "engine/render_gl/UiGeometry.h"

#include <cmath>

namespace sb {
namespace {

UiDraw image(float fill, FillMethod method, FillOrigin origin = FillOrigin::Left, bool clockwise = true) {
    UiDraw d;
    d.kind = UiKind::Image;
    d.rect = {10, 20, 200, 100};
    d.fill = fill;
    d.fillMethod = method;
    d.fillOrigin = origin;
    d.fillClockwise = clockwise;
    return d;
}

TEST(RenderGlUiGeometry, RadialFillCoversItsFractionAtEveryEighth) {
    // The sweep is an angle in the rect's own square space; at multiples of 45
    // degrees the swept area is exactly that fraction of the rect.
    for (FillOrigin origin : {FillOrigin::Top, FillOrigin::Right, FillOrigin::Bottom, FillOrigin::Left})
        for (bool clockwise : {true, false})
            for (int eighths = 1; eighths <= 8; ++eighths) {
                SCOPED_TRACE(::testing::Message()
                             << "origin " << int(origin) << (clockwise ? " cw " : " ccw ") << eighths << "/8");
                std::vector<QuadVertex> v;
                appendUiImage(v, image(eighths / 8.0f, FillMethod::Radial, origin, clockwise));
                EXPECT_NEAR(trianglesArea(v), 200 * 100 * eighths / 8.0f, 0.5f);
                for (const QuadVertex& q : v) {
                    EXPECT_GE(q.x, 10 - 1e-3f);
                    EXPECT_LE(q.x, 210 + 1e-3f);
                    EXPECT_GE(q.y, 20 - 1e-3f);
                    EXPECT_LE(q.y, 120 + 1e-3f);
                }
            }
}

TEST(RenderGlUiGeometry, LinearFillCropsPositionAndTextureTogether) {
    UiDraw d = image(0.25f, FillMethod::Horizontal, FillOrigin::Right);
    d.uvRect = {0.5f, 0, 0.5f, 1}; // the right half of a sprite sheet
    std::vector<QuadVertex> v;
    appendUiImage(v, d);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(trianglesArea(v), 200 * 100 * 0.25f, 1e-2f);
    for (const QuadVertex& q : v) {
        EXPECT_GE(q.x, 160 - 1e-3f); // the rightmost quarter
        EXPECT_GE(q.u, 0.875f - 1e-6f);
        // u follows x linearly across the sprite.
        EXPECT_NEAR(q.u, 0.5f + (q.x - 10) / 200 * 0.5f, 1e-5f);
    }
}

TEST(RenderGlUiGeometry, DegenerateItemsProduceNothing) {
    struct Case {
        const char* name;
        UiDraw item;
    };
    UiDraw zeroWidth = image(1, FillMethod::Horizontal);
    zeroWidth.rect.width = 0;
    UiDraw nanFill = image(NAN, FillMethod::Radial);
    UiDraw negative = image(-1, FillMethod::Vertical);
    const Case cases[] = {{"zero width", zeroWidth}, {"NaN fill", nanFill}, {"negative fill", negative}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QuadVertex> v;
        appendUiImage(v, c.item);
        EXPECT_TRUE(v.empty());
    }
}

TEST(RenderGlUiGeometry, RectanglesIgnoreFillAndRotateAboutThePivot) {
    UiDraw r = image(0.1f, FillMethod::Horizontal);
    r.kind = UiKind::Rect; // a rectangle is always whole
    r.rotation = 180;
    r.pivot = {0, 0};
    std::vector<QuadVertex> v;
    appendUiImage(v, r);
    EXPECT_NEAR(trianglesArea(v), 200 * 100, 1e-2f);
    // Half a turn about the bottom-left corner (10, 20) lands it below and left.
    for (const QuadVertex& q : v) {
        EXPECT_LE(q.x, 10 + 1e-3f);
        EXPECT_LE(q.y, 20 + 1e-3f);
    }
}

} // namespace
} // namespace sb
