#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render_gl/Renderer.h"
#include "tests/engine/render_gl/RenderGlTestSupport.h"

namespace sb::testing {
namespace {

TEST(RenderGlScene, FixtureFrameShowsEachPartWhereExpected) {
    GlContext& ctx = sharedContext();
    Renderer renderer(ctx);
    ASSERT_TRUE(renderer.ready());
    FixtureScene scene(ctx.width(), ctx.height());
    scene.frame.light.intensity = 0.6f;
    renderer.draw(scene.frame);
    Image img = ctx.readPixels();
    const float w = float(ctx.width()), h = float(ctx.height());

    // Lit red box: its front face gets ambient 0.2 plus the full 0.6 of the light.
    Vec3 p = scene.frame.camera.worldToScreen(scene.litBoxAt, w, h);
    EXPECT_TRUE(colorNear(img.pixel(int(p.x), int(p.y)), {0.8f, 0, 0}));
    // Half see-through blue box in front of the green wall: an even mix.
    p = scene.frame.camera.worldToScreen(scene.glassAt, w, h);
    EXPECT_TRUE(colorNear(img.pixel(int(p.x), int(p.y)), {0, 0.5f, 0.5f}));
    // The wall around the glass stays plain green.
    p = scene.frame.camera.worldToScreen(scene.wallAt + Vec3{-0.65f, 0, -0.1f}, w, h);
    EXPECT_TRUE(colorNear(img.pixel(int(p.x), int(p.y)), {0, 1, 0}));
    // Particles.
    for (const ParticleQuad& q : scene.frame.particles) {
        p = scene.frame.camera.worldToScreen(q.position, w, h);
        EXPECT_TRUE(colorNear(img.pixel(int(p.x), int(p.y)), {1, 1, 0}));
    }
    img.writePng(outputPath("fixture_small.png"));
}

} // namespace
} // namespace sb::testing
