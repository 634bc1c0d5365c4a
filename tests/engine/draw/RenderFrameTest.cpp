#include <gtest/gtest.h>

#include "engine/draw/RenderFrame.h"

namespace sb {
namespace {

TEST(RenderGlFrame, CameraProjectsWorldPointsToScreenPoints) {
    RenderCamera cam;
    cam.position = {1, 2, 3};
    cam.rotation = Quat::fromEuler(0, 90, 0); // looking along +X
    const float w = 1080, h = 1920;
    // Straight ahead: the centre of the screen, at its distance as depth.
    Vec3 p = cam.worldToScreen({6, 2, 3}, w, h);
    EXPECT_NEAR(p.x, w / 2, 0.01f);
    EXPECT_NEAR(p.y, h / 2, 0.01f);
    EXPECT_NEAR(p.z, 5, 1e-4f);
    // The camera's right is world -Z once turned to +X (left-handed), its up stays +Y.
    Vec3 right = cam.worldToScreen({6, 2, 2}, w, h);
    Vec3 up = cam.worldToScreen({6, 3, 3}, w, h);
    EXPECT_GT(right.x, w / 2);
    EXPECT_NEAR(right.y, h / 2, 0.01f);
    EXPECT_GT(up.y, h / 2);
    // Half the vertical field of view reaches the top edge.
    cam.rotation = Quat::identity();
    cam.position = Vec3::zero();
    cam.fieldOfView = 90;
    Vec3 top = cam.worldToScreen({0, 10, 10}, w, h);
    EXPECT_NEAR(top.y, h, 0.1f);
}

TEST(RenderGlFrame, OrthographicCameraMapsItsSizeToTheScreenHeight) {
    RenderCamera cam;
    cam.position = Vec3::zero();
    cam.orthographic = true;
    cam.orthographicSize = 4;
    Vec3 top = cam.worldToScreen({0, 4, 50}, 100, 200);
    Vec3 bottomLeft = cam.worldToScreen({-2, -4, 1}, 100, 200);
    EXPECT_NEAR(top.y, 200, 1e-3f);
    EXPECT_NEAR(bottomLeft.x, 0, 1e-3f);
    EXPECT_NEAR(bottomLeft.y, 0, 1e-3f);
}

TEST(RenderGlFrame, ResetEmptiesListsButKeepsCameraAndCapacity) {
    RenderFrame f;
    f.camera.fieldOfView = 40;
    MeshData mesh;
    f.addMesh(&mesh, 3, Mat4{}, RenderMaterial{});
    const Vec3 pts[] = {{0, 0, 0}, {1, 0, 0}};
    f.addLineStrip(pts, 0.2f, {1, 0, 0, 1});
    f.addUiText({0, 0, 10, 10}, "abc", 12, {1, 1, 1, 1});
    const size_t capacity = f.meshes.capacity();
    f.reset();
    EXPECT_TRUE(f.meshes.empty());
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.linePoints.empty());
    EXPECT_TRUE(f.ui.empty());
    EXPECT_TRUE(f.textPool.empty());
    EXPECT_EQ(f.meshes.capacity(), capacity);
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, 40);
}

TEST(RenderGlFrame, TextsAndLinePointsLiveInSharedPools) {
    RenderFrame f;
    const UiDraw& a = f.addUiText({}, "first", 10, {});
    const GuiLabel& b = f.addGuiLabel({}, "second", 10, {});
    EXPECT_EQ(f.text(a.text), "first");
    EXPECT_EQ(f.text(b.text), "second");
    EXPECT_EQ(f.text(TextSpan{100, 4}), ""); // out of range is empty, not a crash

    const Vec3 first[] = {{0, 0, 0}, {1, 0, 0}};
    const Vec3 second[] = {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    f.addLineStrip(first, 1, {});
    const LineStrip& l = f.addLineStrip(second, 1, {});
    EXPECT_EQ(l.firstPoint, 2u);
    EXPECT_EQ(l.pointCount, 3u);
    EXPECT_EQ(f.linePoints[l.firstPoint + 2], (Vec3{7, 0, 0}));
}

} // namespace
} // namespace sb
