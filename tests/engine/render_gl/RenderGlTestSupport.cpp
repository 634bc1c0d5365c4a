/*
 * Builds the meshes and the frame that the drawing tests share, compares and counts pixels, and
 * hands out one GL context. The constructor of FixtureScene fills a RenderFrame with boxes from
 * makeBox, particles and interface parts, and keeps the places and rects that a test later
 * samples. colorNear is the base of the pixel checks, and differs is its negation.
 */
#include <gtest/gtest.h>

#include "tests/engine/render_gl/RenderGlTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace sb::testing {

MeshData makeBox(float size) {
    MeshData m;
    const float h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> indices;
    for (const Vec3& n : normals) {
        // Two axes spanning the face.
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // The normal and u are perpendicular unit vectors, so v is one too and the face comes out
        // square. For the normal (0, 0, -1), u is (0, 1, 0) and v is (1, 0, 0).
        const Vec3 v = Vec3::cross(n, u);
        const uint32_t base = uint32_t(m.positions.size());
        const Vec3 corners[4] = {n * h - u * h - v * h, n * h + u * h - v * h, n * h + u * h + v * h,
                                 n * h - u * h + v * h};
        const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            m.positions.push_back(corners[i]);
            m.normals.push_back(n);
            m.uvs.push_back(uvs[i]);
        }
        // Outward by the engine's rule: cross(b - a, c - a) along the normal.
        const bool outward = Vec3::dot(Vec3::cross(corners[1] - corners[0], corners[2] - corners[0]), n) > 0;
        // The diagonal a-c stays and b and d trade places to turn the winding round. With base 4
        // the outward order is 4, 5, 6 and 4, 6, 7; the other is 4, 7, 6 and 4, 6, 5.
        const uint32_t a = base, b = base + (outward ? 1 : 3), c = base + 2, d = base + (outward ? 3 : 1);
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    m.subMeshes.push_back(indices);
    return m;
}

MeshData makeQuad(float size) {
    MeshData m;
    const float h = size * 0.5f;
    m.positions = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.normals.assign(4, Vec3{0, 0, -1});
    // Clockwise as seen from -Z: bottom-left, top-left, top-right.
    m.subMeshes.push_back({0, 3, 2, 0, 2, 1});
    return m;
}

::testing::AssertionResult colorNear(Rgba8 actual, ColorRgba expected, int tolerance) {
    // Out of range values are clamped before rounding, so an expected 1.2 counts as 255. 0.2
    // becomes 51 and 0.5 becomes 128.
    const auto channel = [](float v) { return int(std::lround(clamp01(v) * 255.0f)); };
    const int er = channel(expected.r), eg = channel(expected.g), eb = channel(expected.b);
    // Alpha is not compared; a test that cares about it has to look at it separately.
    if (std::abs(actual.r - er) <= tolerance && std::abs(actual.g - eg) <= tolerance &&
        std::abs(actual.b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") but expected about (" << er << ", " << eg << ", " << eb << ")";
}

int countPixels(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(Rgba8)>& pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pred(img.pixel(x, y))) ++n;
    return n;
}

bool differs(Rgba8 a, ColorRgba bg, int tolerance) { return !colorNear(a, bg, tolerance); }

FixtureScene::FixtureScene(int width, int height) {
    const float w = float(width), h = float(height);
    frame.camera.position = Vec3::zero();
    frame.camera.fieldOfView = 60;
    frame.clearColor = {0.1f, 0.1f, 0.1f, 1};
    frame.light.direction = {0, 0, 1};
    frame.light.color = {1, 1, 1, 1};
    // With the ambient 0.2 this brings a lit face turned to the camera to exactly 1.
    frame.light.intensity = 0.8f;
    frame.light.ambient = {0.2f, 0.2f, 0.2f, 1};

    RenderMaterial red;
    red.color = {1, 0, 0, 1};
    // The frame refers to the box by address, so the scene has to stay in place for as long as its
    // frame is drawn.
    frame.addMesh(&box, 1, Mat4::trs(litBoxAt, Quat::identity(), Vec3::one()), red);
    RenderMaterial green;
    green.color = {0, 1, 0, 1};
    green.lit = false;
    frame.addMesh(&box, 1, Mat4::trs(wallAt, Quat::identity(), {1.5f, 1.5f, 0.2f}), green);
    RenderMaterial glass;
    glass.color = {0, 0, 1, 0.5f};
    glass.lit = false;
    glass.transparent = true;
    // The glass covers part of the wall. The ray through its centre meets the wall's front, at z
    // 8.9, near x 1.48, inside the wall's span of 0.25 to 1.75, so the blend has green behind it.
    frame.addMesh(&box, 1, Mat4::trs(glassAt, Quat::identity(), {0.8f, 0.8f, 0.8f}), glass);

    // Particles in a row low in the view.
    for (int i = 0; i < 4; ++i) frame.addParticle({-1.5f + i * 1.0f, -1.7f, 8}, 0.5f, {1, 1, 0, 1});

    panel = {w * 0.1f, h * 0.05f, w * 0.8f, h * 0.22f};
    // The panel is added before the label and the bar, which lie on top of it. At 360 by 640 it
    // starts at (36, 32) and measures 288 by 140.8.
    frame.addUiRect(panel, {0.15f, 0.15f, 0.4f, 1});
    label = {panel.x + w * 0.05f, panel.top() - h * 0.09f, panel.width - w * 0.1f, h * 0.07f};
    frame.addUiText(label, "Score 1234", h * 0.04f, {1, 1, 1, 1}, TextAlignH::Center, TextAlignV::Middle);
    bar = {panel.x + w * 0.05f, panel.y + h * 0.03f, panel.width - w * 0.1f, h * 0.06f};
    UiDraw& fillImage = frame.addUiImage(bar, {1, 0.5f, 0, 1});
    fillImage.fill = 0.5f;
    fillImage.fillMethod = FillMethod::Horizontal;
}

GlContext& sharedContext() {
    // Made on the first call and kept until the program ends. A failure stops the program, since
    // the function returns a reference and has no null to give.
    static std::unique_ptr<GlContext> ctx = GlContext::createHeadless(360, 640);
    if (!ctx) {
        ADD_FAILURE() << "no headless GL context";
        std::abort();
    }
    return *ctx;
}

std::string outputPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("snackbox_render_gl_" + name)).string();
}

} // namespace sb::testing
