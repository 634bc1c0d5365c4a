/*
 * Draws hand-built RenderFrames straight through the GL renderer and checks projected pixels, draw
 * statistics and logged errors. expectFixture runs the shared fixture scene on whichever context
 * it is given, so the same checks cover several backends and sizes. OneBox supplies a small frame
 * for lighting, blending and mesh cache tests, where its centre() draws and reads in one step.
 * Statistics describe the latest draw, so they are read right after it, and most tests reuse
 * sharedContext with a Renderer of their own.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/draw/TextureRegistry.h"
#include "engine/render_gl/Renderer.h"
#include "tests/engine/render_gl/RenderGlTestSupport.h"

#include <cmath>

namespace sb::testing {
namespace {

// Checks every part of the fixture scene at the screen place it projects to.
void expectFixture(GlContext& ctx, Renderer& renderer) {
    // The interface rects are in pixels, so the scene is built for the size of this very context.
    FixtureScene scene(ctx.width(), ctx.height());
    // Lowered from the scene's 0.8, which would bring the red to exactly 1. At 0.8 in total, light
    // that is too strong shows up as well as light that is too weak.
    scene.frame.light.intensity = 0.6f;
    renderer.draw(scene.frame);
    Image img = ctx.readPixels();
    const float w = float(ctx.width()), h = float(ctx.height());
    const auto at = [&](Vec3 world) {
        Vec3 p = scene.frame.camera.worldToScreen(world, w, h);
        return img.pixel(int(p.x), int(p.y));
    };
    // Lit red box: its front face gets ambient 0.2 plus the full 0.6 of the light.
    EXPECT_TRUE(colorNear(at(scene.litBoxAt), {0.8f, 0, 0}));
    // Half see-through blue box in front of the green wall: an even mix.
    EXPECT_TRUE(colorNear(at(scene.glassAt), {0, 0.5f, 0.5f}));
    // The wall beside the glass stays plain green.
    EXPECT_TRUE(colorNear(at(scene.wallAt + Vec3{-0.65f, 0, -0.1f}), {0, 1, 0}));
    for (const ParticleQuad& q : scene.frame.particles) EXPECT_TRUE(colorNear(at(q.position), {1, 1, 0}));
    // The panel, and its half-filled bar: the left end filled, the right end the panel's colour.
    const ScreenRect& bar = scene.bar;
    // Three pixels in from the panel's corner is clear of the bar and the label, which start 0.05
    // of the screen width further right: 18 pixels at a width of 360.
    EXPECT_TRUE(colorNear(img.pixel(int(scene.panel.x + 3), int(scene.panel.y + 3)), {0.15f, 0.15f, 0.4f}));
    EXPECT_TRUE(colorNear(img.pixel(int(bar.x + bar.width * 0.1f), int(bar.y + bar.height / 2)), {1, 0.5f, 0}));
    EXPECT_TRUE(colorNear(img.pixel(int(bar.x + bar.width * 0.9f), int(bar.y + bar.height / 2)), {0.15f, 0.15f, 0.4f}));
    // The label's white text inside its rect.
    const ScreenRect& l = scene.label;
    int white = countPixels(img, int(l.x), int(l.y), int(l.right()), int(l.top()),
                            [](Rgba8 p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    // At 360 by 640 the label measures 252 by 44.8, so more than 338 bright pixels are needed. The
    // share scales with the screen, which lets the larger contexts use the same check.
    EXPECT_GT(white, int(l.width * l.height * 0.03f));
}

TEST(RenderGlScene, FixtureFrameShowsEachPartWhereExpected) {
    GlContext& ctx = sharedContext();
    Renderer renderer(ctx);
    ASSERT_TRUE(renderer.ready());
    expectFixture(ctx, renderer);
}

TEST(RenderGlScene, FixtureFrameOnTheDefaultPortraitScreenMakesAnUprightScreenshot) {
    auto ctx = GlContext::createHeadless();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->width(), 1080);
    EXPECT_EQ(ctx->height(), 1920);
    Renderer renderer(*ctx);
    expectFixture(*ctx, renderer);
    const std::string path = outputPath("fixture.png");
    ASSERT_TRUE(ctx->writePng(path));
    auto back = Image::readFile(path);
    ASSERT_TRUE(back);
    // Reading again without another draw must give the same pixels, and the PNG must bring them
    // back without loss.
    EXPECT_EQ(back->rgba, ctx->readPixels().rgba);
}

TEST(RenderGlScene, OpenGlEs3ContextDrawsTheSameFixture) {
    auto ctx = GlContext::createHeadless(360, 640, HeadlessBackend::Egl, GlApi::Es30);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->api(), GlApi::Es30);
    Renderer renderer(*ctx);
    ASSERT_TRUE(renderer.ready());
    expectFixture(*ctx, renderer);
}

TEST(RenderGlScene, OsMesaContextDrawsTheSameFixture) {
    auto ctx = GlContext::createHeadless(360, 640, HeadlessBackend::OsMesa);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->backendName(), "osmesa");
    Renderer renderer(*ctx);
    ASSERT_TRUE(renderer.ready());
    expectFixture(*ctx, renderer);
}

// A frame with one box straight ahead, for lighting and material checks.
struct OneBox {
    // Two units wide and centred at z 5 by default, so the face that is seen lies at z 4 with its
    // normal along -Z. The frame refers to this member by address, so the object must not move
    // once add() has been called.
    MeshData box = makeBox(2);
    RenderFrame frame;
    OneBox() {
        frame.camera.position = Vec3::zero();
        frame.clearColor = {0, 0, 0, 1};
        frame.light.color = {1, 1, 1, 1};
        frame.light.ambient = {0.1f, 0.1f, 0.1f, 1};
    }
    MeshDraw& add(const RenderMaterial& m, Vec3 at = {0, 0, 5}) {
        return frame.addMesh(&box, 1, Mat4::trs(at, Quat::identity(), Vec3::one()), m);
    }
    // Draws anew on each call, so changes to the frame take effect, and the renderer's statistics
    // afterwards belong to this draw.
    Rgba8 centre(Renderer& r) {
        r.draw(frame);
        Image img = r.context().readPixels();
        return img.pixel(img.width / 2, img.height / 2);
    }
};

TEST(RenderGlScene, FrontFaceBrightnessFollowsTheLight) {
    Renderer renderer(sharedContext());
    struct Case {
        const char* name;
        Vec3 direction;
        float intensity;
        bool lit;
        float expected; // red channel of a white box
    };
    // Expected is ambient 0.1 plus intensity times the cosine between the face's normal and the
    // way back to the light. At 60 degrees that is 0.1 + 1.0 * 0.5 = 0.6. Light from the side adds
    // nothing, and from behind the negative cosine counts as 0, leaving the ambient. An unlit
    // material shows its plain colour, without even the ambient.
    const Case cases[] = {
        {"head on", {0, 0, 1}, 0.5f, true, 0.6f},
        {"at 60 degrees", {0, -std::sqrt(3.0f) / 2, 0.5f}, 1.0f, true, 0.6f},
        {"from behind the box", {0, 0, -1}, 1.0f, true, 0.1f},
        {"from the side", {1, 0, 0}, 1.0f, true, 0.1f},
        {"unlit ignores it", {0, 0, -1}, 1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneBox scene;
        scene.frame.light.direction = c.direction;
        scene.frame.light.intensity = c.intensity;
        RenderMaterial m;
        m.lit = c.lit;
        scene.add(m);
        EXPECT_TRUE(colorNear(scene.centre(renderer), {c.expected, c.expected, c.expected}));
    }
}

TEST(RenderGlScene, EmissionAddsToTheLitColour) {
    Renderer renderer(sharedContext());
    OneBox scene;
    // Switches off the directional light, so that the ambient and the emission are all that is
    // left to add up.
    scene.frame.light.intensity = 0;
    RenderMaterial m;
    m.color = {0.5f, 0.5f, 0.5f, 1};
    m.emission = {0, 1, 0, 1};
    m.emissionStrength = 0.5f;
    scene.add(m);
    // ambient 0.1 x 0.5 base, plus half of green.
    EXPECT_TRUE(colorNear(scene.centre(renderer), {0.05f, 0.55f, 0.05f}));
}

TEST(RenderGlScene, SeeThroughMeshesBlendBackToFrontWhateverTheirOrder) {
    Renderer renderer(sharedContext());
    // Both listings must give the same picture, so the order has to come from the distance and not
    // from the list.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near one listed first" : "far one listed first");
        OneBox scene;
        RenderMaterial nearGlass, farGlass;
        nearGlass.lit = farGlass.lit = false;
        nearGlass.transparent = farGlass.transparent = true;
        // Worked through: blue at half over black is (0, 0, 0.5), and green at half over that is
        // (0, 0.5, 0.25). Blended the wrong way round it would be (0, 0.25, 0.5), far outside the
        // tolerance.
        nearGlass.color = {0, 1, 0, 0.5f};
        farGlass.color = {0, 0, 1, 0.5f};
        if (nearFirst) scene.add(nearGlass, {0, 0, 5});
        scene.add(farGlass, {0, 0, 9});
        if (!nearFirst) scene.add(nearGlass, {0, 0, 5});
        // Far blue over black, then near green over that.
        EXPECT_TRUE(colorNear(scene.centre(renderer), {0, 0.5f, 0.25f}));
    }
}

TEST(RenderGlScene, OpaqueMaterialsIgnoreTheirAlpha) {
    Renderer renderer(sharedContext());
    OneBox scene;
    RenderMaterial m;
    m.lit = false;
    // Blended over the black background this would give a red of 0.2; the full 1 shows that the
    // alpha played no part.
    m.color = {1, 0, 0, 0.2f};
    scene.add(m);
    EXPECT_TRUE(colorNear(scene.centre(renderer), {1, 0, 0}));
}

TEST(RenderGlScene, StaticMeshesUploadOnceAndNewVersionsUploadAgain) {
    LogCapture log;
    Log::setEcho(false);
    Renderer renderer(sharedContext());
    OneBox scene;
    RenderMaterial m;
    scene.add(m, {-1.5f, 0, 6});
    scene.add(m, {1.5f, 0, 6}); // the same mesh twice
    renderer.draw(scene.frame);
    // Two draws with the same mesh address and version share one upload.
    EXPECT_EQ(renderer.stats().meshUploads, 1);
    EXPECT_EQ(renderer.stats().meshesDrawn, 2);
    renderer.draw(scene.frame);
    EXPECT_EQ(renderer.stats().meshUploads, 0);
    // The version belongs to the draw and not to the mesh data, so both draws of the box are
    // raised together.
    for (MeshDraw& d : scene.frame.meshes) d.meshVersion = 2;
    renderer.draw(scene.frame);
    EXPECT_EQ(renderer.stats().meshUploads, 1);
    // Changed data under an unchanged version is caught when the sizes differ.
    scene.box.positions.push_back({0, 0, 0});
    // The three arrays grow in step, from 24 to 25 entries, so the mesh stays valid. No index uses
    // the new vertex, so the picture does not change either.
    scene.box.normals.push_back({0, 0, 1});
    scene.box.uvs.push_back({0, 0});
    renderer.draw(scene.frame);
    EXPECT_EQ(renderer.stats().meshUploads, 1);
    EXPECT_EQ(renderer.cachedMeshCount(), 1u);
    // The cache is keyed by the mesh's address. One entry was kept through the three uploads, as a
    // new version replaces the old data instead of adding to it.
    renderer.releaseMesh(&scene.box);
    EXPECT_EQ(renderer.cachedMeshCount(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(RenderGlScene, MeshesNotDrawnForAWhileAreFreed) {
    RendererOptions options;
    options.meshIdleFrames = 10;
    Renderer renderer(sharedContext(), options);
    OneBox scene;
    scene.add(RenderMaterial{});
    renderer.draw(scene.frame);
    EXPECT_EQ(renderer.cachedMeshCount(), 1u);
    RenderFrame empty;
    // Ten times the idle limit, so the check does not depend on the exact frame in which the mesh
    // is dropped.
    for (int i = 0; i < 100; ++i) renderer.draw(empty);
    EXPECT_EQ(renderer.cachedMeshCount(), 0u);
    // The mesh data still exists on the caller's side, so drawing it again just uploads it once
    // more.
    renderer.draw(scene.frame);
    EXPECT_EQ(renderer.stats().meshUploads, 1);
}

TEST(RenderGlScene, BrokenMeshDrawsAreReportedOnceAndSkipped) {
    LogCapture log;
    Log::setEcho(false);
    Renderer renderer(sharedContext());
    OneBox scene;
    MeshData broken = makeBox(1);
    // The box has 24 vertices, so index 999 points past the end, and 37 indices do not divide into
    // triangles.
    broken.subMeshes[0].push_back(999); // out of range, and not a triple
    RenderMaterial red;
    red.lit = false;
    red.color = {1, 0, 0, 1};
    // Placed to the left, away from the centre pixel that belongs to the one good box.
    scene.frame.addMesh(&broken, 1, Mat4::trs({-2, 0, 5}, Quat::identity(), Vec3::one()), red);
    scene.frame.addMesh(nullptr, 1, Mat4{}, red);
    // add() returns the stored draw, which can still be changed. Only sub-mesh 0 exists.
    scene.add(red).subMesh = 3; // the box has one sub-mesh only
    scene.add(red, {0, 0, 5});
    for (int i = 0; i < 3; ++i) {
        Rgba8 c = scene.centre(renderer);
        EXPECT_TRUE(colorNear(c, {1, 0, 0}));
        EXPECT_EQ(renderer.stats().meshesDrawn, 1);
        // The broken mesh, the null mesh and the absent sub-mesh are counted as skipped in each
        // frame, whereas the log lines must not pile up over the three frames.
        EXPECT_EQ(renderer.stats().meshesSkipped, 3);
    }
    EXPECT_EQ(log.count(LogLevel::Error, "mesh"), 2); // bad data once, the missing mesh once
}

TEST(RenderGlScene, TexturesMultiplyAndFollowOffsetAndScale) {
    Renderer renderer(sharedContext());
    // Two texels: red on the left, green on the right.
    TextureId tex = TextureRegistry::fromPixels(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    // Four units wide, so u runs from 0 at x -2 to 1 at x 2. The texel centres, u 0.25 and 0.75,
    // lie at x -1 and 1, where filtering between the texels does not blend the colours.
    MeshData quad = makeQuad(4);
    struct Case {
        const char* name;
        Vec2 offset, scale;
        ColorRgba left, right;
    };
    // The sampled u is u * scale + offset. Shifted by 0.5, the left sample reads 0.75, which is
    // green, and the right one reads 1.25, which wraps round to 0.25, red. With a scale of 0 both
    // read the offset 0.25, so the whole quad is red.
    const Case cases[] = {
        {"plain", {0, 0}, {1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"shifted half a width", {0.5f, 0}, {1, 1}, {0, 1, 0}, {1, 0, 0}},
        {"one texel stretched", {0.25f, 0}, {0, 1}, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame frame;
        frame.camera.position = Vec3::zero();
        RenderMaterial m;
        m.lit = false;
        m.texture = tex;
        m.textureOffset = c.offset;
        m.textureScale = c.scale;
        frame.addMesh(&quad, 1, Mat4::trs({0, 0, 5}, Quat::identity(), Vec3::one()), m);
        renderer.draw(frame);
        Image img = renderer.context().readPixels();
        // The quad spans x -2..2: these are the centres of its two texels.
        Vec3 left = frame.camera.worldToScreen({-1, 0, 5}, float(img.width), float(img.height));
        Vec3 right = frame.camera.worldToScreen({1, 0, 5}, float(img.width), float(img.height));
        EXPECT_TRUE(colorNear(img.pixel(int(left.x), int(left.y)), c.left, 6));
        EXPECT_TRUE(colorNear(img.pixel(int(right.x), int(right.y)), c.right, 6));
    }
}

TEST(RenderGlScene, MissingTextureFileIsReportedOnceAndDrawnUntextured) {
    LogCapture log;
    Log::setEcho(false);
    Renderer renderer(sharedContext());
    OneBox scene;
    RenderMaterial m;
    m.lit = false;
    m.color = {0, 0, 1, 1};
    // An id is handed out although there is no such file, and the material can be drawn with it.
    m.texture = TextureRegistry::fromFile("/nonexistent/snackbox/missing.png");
    scene.add(m);
    EXPECT_TRUE(colorNear(scene.centre(renderer), {0, 0, 1}));
    // Drawn a second time to show that the missing file is not logged again with each frame.
    EXPECT_TRUE(colorNear(scene.centre(renderer), {0, 0, 1}));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "missing.png"), 1);
}

TEST(RenderGlScene, TextureFilesLoadThroughTheCacheByPath) {
    Renderer renderer(sharedContext());
    // A 1x2 PNG: magenta top row, cyan bottom row.
    Image picture{1, 2, {0, 255, 255, 255, 255, 0, 255, 255}};
    const std::string path = outputPath("two_rows.png");
    // An Image keeps its bottom row first, so cyan leads the pixel list, while a PNG starts at the
    // top. Writing and loading both have to turn the rows round for the colours to land as checked
    // below.
    ASSERT_TRUE(picture.writePng(path));
    const TextureId id = TextureRegistry::fromFile(path);
    EXPECT_EQ(TextureRegistry::fromFile(path), id);

    RenderFrame frame;
    // Drawn 100 by 200 pixels from the screen's lower left corner, each of the two texels is 100
    // pixels high, with centres at y 50 and 150.
    UiDraw& img = frame.addUiImage({0, 0, 100, 200}, {1, 1, 1, 1}, id);
    (void)img;
    renderer.draw(frame);
    EXPECT_EQ(renderer.stats().textureUploads, 1);
    Image shot = renderer.context().readPixels();
    EXPECT_TRUE(colorNear(shot.pixel(50, 150), {1, 0, 1}, 6)); // the image's upper half: its top row
    EXPECT_TRUE(colorNear(shot.pixel(50, 50), {0, 1, 1}, 6));
    // Interface images clamp: the very top is not blended with the bottom row.
    EXPECT_TRUE(colorNear(shot.pixel(50, 199), {1, 0, 1}, 6));
    renderer.draw(frame);
    // The texture was uploaded by the first draw and is still held, so drawing the same frame
    // again sends nothing.
    EXPECT_EQ(renderer.stats().textureUploads, 0);
}

TEST(RenderGlScene, LinesDrawAsRibbonsOfTheirWidth) {
    Renderer renderer(sharedContext());
    RenderFrame frame;
    frame.camera.position = Vec3::zero();
    frame.clearColor = {0, 0, 0, 1};
    const Vec3 points[] = {{-2, 0, 5}, {0, 0, 5}, {2, 0, 5}};
    frame.addLineStrip(points, 0.5f, {1, 0, 1, 1});
    renderer.draw(frame);
    Image img = renderer.context().readPixels();
    const float w = float(img.width), h = float(img.height);
    Vec3 mid = frame.camera.worldToScreen({1, 0, 5}, w, h);
    EXPECT_TRUE(colorNear(img.pixel(int(mid.x), int(mid.y)), {1, 0, 1}));
    // Its height on screen is the projected width.
    Vec3 top = frame.camera.worldToScreen({1, 0.25f, 5}, w, h);
    // One pixel column through the middle of the second segment, away from the joint at x 0 and
    // from the end at x 2.
    int covered = countPixels(img, int(mid.x), 0, int(mid.x) + 1, img.height, [](Rgba8 p) { return p.r > 128; });
    // `top` lies half the ribbon's width above the middle, so twice the distance is the full width
    // on screen. Two pixels are allowed for rounding at the edges.
    EXPECT_NEAR(covered, 2 * (top.y - mid.y), 2.0);
    // A strip of one point draws nothing.
    frame.reset();
    frame.addLineStrip(std::span<const Vec3>(points, 1), 0.5f, {1, 0, 1, 1});
    renderer.draw(frame);
    img = renderer.context().readPixels();
    EXPECT_EQ(countPixels(img, 0, 0, img.width, img.height, [](Rgba8 p) { return p.r > 128; }), 0);
}

TEST(RenderGlScene, WorldTextAppearsAroundItsPosition) {
    Renderer renderer(sharedContext());
    RenderFrame frame;
    frame.camera.position = Vec3::zero();
    frame.clearColor = {0, 0, 0, 1};
    frame.addWorldText({1, 1, 5}, "Hi", 0.6f, {1, 1, 1, 1});
    renderer.draw(frame);
    EXPECT_EQ(renderer.stats().glyphsDrawn, 2);
    Image img = renderer.context().readPixels();
    Vec3 c = frame.camera.worldToScreen({1, 1, 5}, float(img.width), float(img.height));
    Vec3 edge = frame.camera.worldToScreen({1.6f, 1.6f, 5}, float(img.width), float(img.height));
    // Distance on screen of 0.6 world units, which is the text's size. The square searched below
    // reaches that far to each side of the text's position.
    const int r = int(edge.x - c.x);
    int inside =
        countPixels(img, int(c.x) - r, int(c.y) - r, int(c.x) + r, int(c.y) + r, [](Rgba8 p) { return p.r > 128; });
    int everywhere = countPixels(img, 0, 0, img.width, img.height, [](Rgba8 p) { return p.r > 128; });
    // Guards the comparison after it, which would also hold if no text had been drawn and both
    // counts were 0.
    EXPECT_GT(inside, 20);
    // Equal counts mean that no bright pixel lies outside the square, so the text is centred near
    // its position and not merely touching it.
    EXPECT_EQ(inside, everywhere);
}

TEST(RenderGlScene, OrthographicCameraShowsWorldUnitsAtAFixedScale) {
    Renderer renderer(sharedContext());
    OneBox scene;
    scene.frame.camera.orthographic = true;
    // The size is half the view's height, so 10 units fill the 640 pixels.
    scene.frame.camera.orthographicSize = 5; // 640 pixels tall: 64 pixels per unit
    RenderMaterial m;
    m.lit = false;
    scene.add(m, {0, 0, 20});
    renderer.draw(scene.frame);
    Image img = renderer.context().readPixels();
    int row = countPixels(img, 0, img.height / 2, img.width, img.height / 2 + 1, [](Rgba8 p) { return p.r > 128; });
    // The box is 2 units wide: 2 * 64 = 128 pixels. It stands 20 units away, where a perspective
    // view would have made it smaller.
    EXPECT_NEAR(row, 128, 2);
}

TEST(RenderGlScene, ClearBackgroundOffKeepsThePreviousColour) {
    Renderer renderer(sharedContext());
    RenderFrame frame;
    frame.clearColor = {1, 0, 0, 1};
    renderer.draw(frame);
    frame.clearColor = {0, 0, 1, 1};
    // The new clear colour must go unused. The frame holds nothing else to draw, so the red from
    // the first draw has to survive the second one untouched.
    frame.clearBackground = false;
    renderer.draw(frame);
    EXPECT_TRUE(colorNear(renderer.context().readPixels().pixel(5, 5), {1, 0, 0}));
}

} // namespace
} // namespace sb::testing
