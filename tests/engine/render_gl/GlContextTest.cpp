/*
 * Opens GL contexts on several backends and checks what they give back: cleared pixels, refusals
 * with their log lines, PNG files and the flip from window to screen points. A test makes its own
 * context through GlContext::createHeadless, which gives null on refusal, or borrows the one from
 * sharedContext. Pictures take one path: a Renderer draws a RenderFrame into the context's target,
 * then readPixels or writePng takes it out, so the draw has to come first.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render_gl/GlContext.h"
#include "engine/render_gl/Renderer.h"
#include "tests/engine/render_gl/RenderGlTestSupport.h"

#include <stb/stb_image.h>

namespace sb::testing {
namespace {

TEST(RenderGlContext, HeadlessBackendsClearAndReadBackTheirTarget) {
    struct Case {
        HeadlessBackend backend;
        GlApi api;
        const char* namePrefix;
    };
    const Case cases[] = {{HeadlessBackend::Egl, GlApi::Core33, "egl"},
                          {HeadlessBackend::Egl, GlApi::Es30, "egl"},
                          {HeadlessBackend::OsMesa, GlApi::Core33, "osmesa"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.namePrefix);
        auto ctx = GlContext::createHeadless(64, 32, c.backend, c.api);
        ASSERT_TRUE(ctx);
        EXPECT_TRUE(ctx->headless());
        EXPECT_EQ(ctx->window(), nullptr);
        // Finding the prefix at position 0 is a starts-with check, so a backend may add detail
        // after it.
        EXPECT_EQ(ctx->backendName().rfind(c.namePrefix, 0), 0u) << ctx->backendName();
        EXPECT_FALSE(ctx->rendererName().empty());
        Renderer renderer(*ctx);
        RenderFrame frame;
        frame.clearColor = {0.2f, 0.4f, 0.6f, 1};
        renderer.draw(frame);
        Image img = ctx->readPixels();
        ASSERT_EQ(img.width, 64);
        ASSERT_EQ(img.height, 32);
        EXPECT_TRUE(colorNear(img.pixel(0, 0), frame.clearColor, 1));
        EXPECT_TRUE(colorNear(img.pixel(63, 31), frame.clearColor, 1));
        EXPECT_EQ(img.pixel(10, 10).a, 255);
    }
}

TEST(RenderGlContext, OsMesaIsRefusedForOpenGlEs) {
    LogCapture log;
    Log::setEcho(false);
    EXPECT_FALSE(GlContext::createHeadless(16, 16, HeadlessBackend::OsMesa, GlApi::Es30));
    EXPECT_EQ(log.count(LogLevel::Error, "OSMesa"), 1);
}

TEST(RenderGlContext, BadScreenSizesAreRefusedWithALogLine) {
    LogCapture log;
    Log::setEcho(false);
    const int sizes[][2] = {{0, 10}, {10, 0}, {-5, 5}, {20000, 10}};
    // Four sizes through two creators give the 8 log lines counted below. 20000 is refused for
    // being too large, the others for a zero or negative side.
    for (const auto& s : sizes) {
        EXPECT_FALSE(GlContext::createHeadless(s[0], s[1]));
        EXPECT_FALSE(GlContext::createWindow("bad", s[0], s[1]));
    }
    EXPECT_EQ(log.count(LogLevel::Error, "bad screen size"), 8);
}

TEST(RenderGlContext, ContextsTakeTurnsOnOneThread) {
    GlContext& shared = sharedContext();
    auto other = GlContext::createHeadless(32, 32, HeadlessBackend::OsMesa);
    ASSERT_TRUE(other);
    Renderer a(shared), b(*other);
    RenderFrame red, blue;
    red.clearColor = {1, 0, 0, 1};
    blue.clearColor = {0, 0, 1, 1};
    // Both draws come before both reads, so the shared context is read after the other one was
    // used last. Drawing and reading must each select their own context, or the red and blue
    // targets would be mixed up.
    for (int i = 0; i < 3; ++i) {
        a.draw(red);
        b.draw(blue);
        EXPECT_TRUE(colorNear(shared.readPixels().pixel(1, 1), {1, 0, 0}, 1));
        EXPECT_TRUE(colorNear(other->readPixels().pixel(1, 1), {0, 0, 1}, 1));
    }
}

TEST(RenderGlContext, ScreenshotPngIsUpright) {
    GlContext& ctx = sharedContext();
    Renderer renderer(ctx);
    RenderFrame frame;
    frame.clearColor = {0, 0, 1, 1};
    // Red over the top half of the screen (screen y grows upwards).
    frame.addUiRect({0, ctx.height() / 2.0f, float(ctx.width()), ctx.height() / 2.0f}, {1, 0, 0, 1});
    renderer.draw(frame);
    const std::string path = outputPath("upright.png");
    ASSERT_TRUE(ctx.writePng(path));

    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, ctx.width());
    EXPECT_EQ(h, ctx.height());
    // A PNG's first row is the top of the picture.
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[2], 0);
    // Byte offset of the first pixel in the last row, at four bytes a pixel: 639 * 360 * 4 =
    // 920160 for the 360 by 640 shared context.
    const size_t last = (size_t(h - 1) * w) * 4;
    EXPECT_EQ(data[last], 0);
    EXPECT_EQ(data[last + 2], 255);
    stbi_image_free(data);
}

TEST(RenderGlContext, UnwritablePngPathIsReported) {
    LogCapture log;
    Log::setEcho(false);
    EXPECT_FALSE(sharedContext().writePng("/nonexistent/dir/shot.png"));
    EXPECT_EQ(log.count(LogLevel::Error, "/nonexistent/dir/shot.png"), 1);
    // An image without pixels is refused even when its path lies in the temporary directory.
    EXPECT_FALSE(Image{}.writePng(outputPath("empty.png")));
}

TEST(RenderGlContext, HeadlessWindowPointsFlipToScreenPoints) {
    GlContext& ctx = sharedContext();
    const Vec2 p = ctx.windowToScreen({10, 0});
    EXPECT_FLOAT_EQ(p.x, 10);
    EXPECT_FLOAT_EQ(p.y, float(ctx.height()));
}

} // namespace
} // namespace sb::testing
