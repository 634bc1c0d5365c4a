// Scenes drawn headless through the RenderSystem and the GL renderer, checked
// pixel by pixel where their parts project to.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render_gl/RenderGlTestSupport.h"

#include "engine/anim/AnimController.h"
#include "engine/draw/Image.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/DirectionalLightRef.h"
#include "engine/render_gl/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <functional>

using namespace sb;
using sbtest::colorNear;

namespace {

// Draws at 360 x 640 into the GL context shared by the test program. Tests build objects, call
// frame(), then compare pixels of shot() at the places where world points project.
class RenderPixels : public sbtest::RenderWorld {
protected:
    RenderPixels() : RenderWorld(360, 640) {}
    void SetUp() override {
        RenderWorld::SetUp();
        renderer = std::make_unique<Renderer>(sb::testing::sharedContext());
        // A failed assertion here ends SetUp and the test body is not run. TearDown still follows,
        // and works with a renderer that was created but is not ready.
        ASSERT_TRUE(renderer->ready());
        render.setRenderer(renderer.get());
        ViewCamera* cam = camera();
        cam->clearColor = {0.1f, 0.1f, 0.1f, 1};
        // Shining along +Z: faces turned to the camera get the light's full strength.
        auto* light = scene->createObject("Sun")->addComponent<DirectionalLightRef>();
        light->intensity = 0.6f;
        light->ambient = {0.2f, 0.2f, 0.2f, 1};
    }
    void TearDown() override {
        // The render system holds a plain pointer to the renderer, so it is detached before the
        // renderer is destroyed.
        render.setRenderer(nullptr);
        renderer.reset();
        RenderWorld::TearDown();
    }
    Image shot() { return sb::testing::sharedContext().readPixels(); }
    // Projects with the camera of the last drawn frame, so the image must come from that same
    // frame. The 360 and 640 must match the size given in the constructor, or the samples land on
    // other pixels.
    Rgba8 at(const Image& img, Vec3 world) const {
        const Vec3 p = drawn().camera.worldToScreen(world, 360, 640);
        return img.pixel(int(p.x), int(p.y));
    }
    // The anchors are fractions of the parent's rectangle. With a size of zero they alone set the
    // extent, so the element fills exactly the span between them.
    SceneObject* uiElement(SceneObject* parent, const std::string& name, Vec2 anchorLowerLeft, Vec2 anchorUpperRight) {
        SceneObject* o = scene->createObject(name, &parent->transform());
        auto* r = o->addComponent<UiRect>();
        r->anchorLowerLeft = anchorLowerLeft;
        r->anchorUpperRight = anchorUpperRight;
        r->size = {0, 0};
        return o;
    }

    std::unique_ptr<Renderer> renderer;
};

// Edges are truncated to whole pixels and the right and top ones are left out. The rectangle must
// lie inside the image, as nothing is clipped here.
int countPixels(const Image& img, const ScreenRect& r, const std::function<bool(Rgba8)>& pred) {
    int n = 0;
    for (int y = int(r.y); y < int(r.top()); ++y)
        for (int x = int(r.x); x < int(r.right()); ++x)
            if (pred(img.pixel(x, y))) ++n;
    return n;
}

TEST_F(RenderPixels, AFixtureSceneShowsEachPartWhereItProjects) {
    const Vec3 litBoxAt{-1.2f, 1.0f, 6}, wallAt{1.0f, -0.2f, 9}, glassAt{1.0f, -0.2f, 6};
    meshObject("LitBox", BuiltinMesh::Box, litBoxAt, material({1, 0, 0, 1}));
    SceneObject* wall = meshObject("Wall", BuiltinMesh::Box, wallAt, material({0, 1, 0, 1}, false));
    // The wall spans x from 0.25 to 1.75. The line of sight through the glass centre, x = 1 at
    // depth 6, reaches x = 1.5 at depth 9, so the wall is what shows through the glass.
    wall->transform().setLocalScale({1.5f, 1.5f, 0.2f});
    MaterialRef* glassMat = material({0, 0, 1, 0.5f}, false);
    glassMat->transparent = true;
    SceneObject* glass = meshObject("Glass", BuiltinMesh::Box, glassAt, glassMat);
    glass->transform().setLocalScale({0.8f, 0.8f, 0.8f});

    SceneObject* fx = scene->createObject("Burst");
    fx->transform().setPosition({0, -1.2f, 8});
    auto* burst = fx->addComponent<ParticleEmitter>();
    burst->looping = false;
    burst->rateOverTime = 0;
    // One burst of 8 at time 0 with no steady rate gives exactly the 8 quads counted below. Zero
    // speed and a long life keep them in place, and the fixed seed repeats their positions on
    // every run.
    burst->bursts = {{0, 8}};
    burst->shape = ParticleShape::Sphere;
    burst->shapeRadius = 0.5f;
    burst->startSpeed = 0;
    burst->startSize = 0.3f;
    burst->startLifetime = 10;
    burst->startColor = {1, 1, 0, 1};
    burst->seed = 3;

    SceneObject* canvas = scene->createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* panel = uiElement(canvas, "Panel", {0.1f, 0.05f}, {0.9f, 0.27f});
    panel->addComponent<UiImage>()->color = {0.15f, 0.15f, 0.4f, 1};
    SceneObject* label = uiElement(panel, "Score", {0.05f, 0.55f}, {0.95f, 0.95f});
    auto* text = label->addComponent<UiText>();
    text->text = "Score 1234";
    text->fontSize = 110;
    SceneObject* bar = uiElement(panel, "Bar", {0.05f, 0.1f}, {0.95f, 0.4f});
    auto* fill = bar->addComponent<UiImage>();
    fill->color = {1, 0.5f, 0, 1};
    fill->fillAmount = 0.5f;

    frame();
    ASSERT_EQ(render.framesDrawn(), 1);
    const Image img = shot();

    // Lit red box: ambient 0.2 plus the light's 0.6 on its front face.
    EXPECT_TRUE(colorNear(at(img, litBoxAt), {0.8f, 0, 0}));
    // Half see-through blue in front of the green wall: an even mix.
    EXPECT_TRUE(colorNear(at(img, glassAt), {0, 0.5f, 0.5f}));
    // The point lies on the wall's front face at x = 0.35, depth 8.9, a slope of about 0.04. The
    // glass begins at 0.6 / 6.4, about 0.09, so the sample passes to its left.
    EXPECT_TRUE(colorNear(at(img, wallAt + Vec3{-0.65f, 0, -0.1f}), {0, 1, 0})) << "the wall beside the glass";
    EXPECT_TRUE(colorNear(at(img, {-2, -0.5f, 10}), {0.1f, 0.1f, 0.1f})) << "the clear colour where nothing is";
    ASSERT_EQ(drawn().particles.size(), 8u);
    for (const ParticleQuad& q : drawn().particles) EXPECT_TRUE(colorNear(at(img, q.position), {1, 1, 0}));

    const UiDrawList& list = ui.drawList();
    const ScreenRect p = list.find(*panel, UiKind::Image)->rect;
    const ScreenRect b = list.find(*bar, UiKind::Image)->rect;
    const ScreenRect l = list.find(*label, UiKind::Text)->rect;
    // Three pixels in from the corner is clear of the panel's edge and still outside the label and
    // the bar, which begin 5% in from the side.
    EXPECT_TRUE(colorNear(img.pixel(int(p.x + 3), int(p.y + 3)), {0.15f, 0.15f, 0.4f}));
    EXPECT_TRUE(colorNear(img.pixel(int(b.x + b.width * 0.1f), int(b.y + b.height / 2)), {1, 0.5f, 0}));
    EXPECT_TRUE(colorNear(img.pixel(int(b.x + b.width * 0.9f), int(b.y + b.height / 2)), {0.15f, 0.15f, 0.4f}))
        << "the unfilled half of the bar shows the panel";
    // The threshold of 200 leaves out the panel's dark colour and the faint edges of the glyphs.
    // The 3% is a low bound: it proves that text was drawn, not what it says.
    const int white = countPixels(img, l, [](Rgba8 c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    EXPECT_GT(white, int(l.width * l.height * 0.03f)) << "the score text";

    // The screenshot is the drawn frame, upright.
    const std::string path = sbtest::outputPath("fixture.png");
    ASSERT_TRUE(render.screenshot(path));
    auto back = Image::readFile(path);
    ASSERT_TRUE(back);
    // PNG is lossless, so the file must match the pixels byte for byte; a flipped or redrawn image
    // would differ.
    EXPECT_EQ(back->rgba, img.rgba);
}

TEST_F(RenderPixels, AnimatedBaseColourChangesWhatIsDrawnAndDisabledRenderersVanish) {
    const Vec3 boxAt{0, 0, 5};
    SceneObject* box = meshObject("Box", BuiltinMesh::Box, boxAt, material({1, 0, 0, 1}));
    frame();
    EXPECT_TRUE(colorNear(at(shot(), boxAt), {0.8f, 0, 0}));

    // A clip turning the red channel off and the blue one on.
    auto* anim = box->addComponent<AnimController>();
    AnimClip clip;
    clip.name = "Blue";
    clip.length = 1;
    // Only red and blue get a curve, so green and alpha keep the material's own values. Constant
    // curves make the result the same at any moment of the clip.
    for (int channel : {0, 2}) {
        AnimCurveBinding b;
        b.target = AnimTarget::Material;
        b.material = "_BaseColor";
        b.component = channel;
        b.curve = Curve::constant(channel == 0 ? 0.0f : 1.0f);
        clip.curves.push_back(b);
    }
    anim->clips = {clip};
    AnimState state;
    state.name = "Blue";
    // The state finds its clip by this name, which must equal the name given to the clip above.
    state.clip = "Blue";
    AnimLayer layer;
    layer.name = "Base";
    layer.states = {state};
    anim->layers = {layer};
    frame();
    frame();
    EXPECT_TRUE(colorNear(at(shot(), boxAt), {0, 0, 0.8f}));
    // The animation changes what this renderer draws, not the shared material, which other objects
    // may use as well.
    EXPECT_EQ(box->getComponent<RendererRef>()->sharedMaterial()->color(), (ColorRgba{1, 0, 0, 1}));

    // An emission on top of the light.
    MaterialRef* m = box->getComponent<RendererRef>()->material();
    m->setColor("_EmissionColor", {0, 0.1f, 0, 1});
    // The emission is colour times strength, 0.1 * 2 = 0.2, and is added to the lit colour. The
    // blue stays at 0.8 because the clip is still playing.
    m->setFloat("_EmissionStrength", 2);
    frame();
    EXPECT_TRUE(colorNear(at(shot(), boxAt), {0, 0.2f, 0.8f}));

    box->getComponent<RendererRef>()->setEnabled(false);
    frame();
    EXPECT_TRUE(colorNear(at(shot(), boxAt), {0.1f, 0.1f, 0.1f}));
    // The renderer is switched on again first, so that the second check depends on the inactive
    // object alone.
    box->getComponent<RendererRef>()->setEnabled(true);
    box->setActive(false);
    frame();
    EXPECT_TRUE(colorNear(at(shot(), boxAt), {0.1f, 0.1f, 0.1f}));
}

TEST_F(RenderPixels, AMeshEditedAtRunTimeIsSentAgain) {
    const Vec3 at5{0, 0, 5};
    SceneObject* o = meshObject("Quad", BuiltinMesh::Quad, at5, material({1, 1, 1, 1}, false));
    o->transform().setLocalScale({2, 2, 2});
    auto* filter = o->getComponent<MeshFilterRef>();
    frame();
    EXPECT_TRUE(colorNear(at(shot(), at5), {1, 1, 1}));

    // Vertex colours multiply the material's colour.
    MeshData& mesh = filter->editMesh();
    // One colour is needed for each vertex. The material is white and unlit, so the vertex colour
    // reaches the pixel unchanged.
    mesh.colors.assign(mesh.positions.size(), ColorRgba{0, 1, 1, 1});
    frame();
    EXPECT_TRUE(colorNear(at(shot(), at5), {0, 1, 1}));
    // The count covers the last frame only: 1 for the frame after the edit, then 0 when nothing
    // has changed.
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    frame();
    EXPECT_EQ(renderer->stats().meshUploads, 0) << "an unchanged mesh stays uploaded";

    // A new edit after a frame that sent nothing must bring exactly one upload again. The 4 is the
    // number of vertices of the quad.
    filter->editMesh().colors.assign(4, ColorRgba{1, 0, 1, 1});
    frame();
    EXPECT_EQ(renderer->stats().meshUploads, 1);
    EXPECT_TRUE(colorNear(at(shot(), at5), {1, 0, 1}));

    // Turned away from the camera, its back is not drawn.
    o->transform().setEulerAngles({0, 180, 0});
    frame();
    EXPECT_TRUE(colorNear(at(shot(), at5), {0.1f, 0.1f, 0.1f}));
}

} // namespace

// A result panel dims everything drawn before it; a celebration drawn over the
// interface keeps its colours, whether the world would hide it or not.
TEST_F(RenderPixels, OverlayParticlesAreDrawnOverTheInterfaceAndItsDimming) {
    // Each case is drawn twice, first with the wall hidden and then with it shown. `expected` is
    // the colour without the wall.
    struct Case {
        const char* what;
        bool overInterface;
        ColorRgba expected; // at the piece's centre
    };
    // The shade is black at alpha 0.6 over the red piece: 0.4 of its red is left.
    const Case cases[] = {{"with the world, under the panel", false, {0.4f, 0, 0}},
                          {"over the interface", true, {1, 0, 0}}};
    const Vec3 pieceAt{0, 0, 6};
    // An opaque wall in front of the piece: the world hides a world particle, not an overlay one.
    SceneObject* wall = meshObject("Wall", BuiltinMesh::Box, {0, 0, 4}, material({0, 0, 1, 1}, false));
    wall->setActive(false);
    SceneObject* fx = scene->createObject("Confetti");
    fx->transform().setPosition(pieceAt);
    auto* piece = fx->addComponent<ParticleEmitter>();
    // With looping and playOnAwake off, the only particles are those the test emits itself.
    piece->looping = piece->playOnAwake = false;
    piece->startSpeed = 0;
    piece->startSize = 0.5f;
    piece->startLifetime = 10;
    piece->startColor = {1, 0, 0, 1};
    piece->shape = ParticleShape::Sphere;
    // Zero radius and zero speed keep the piece exactly at pieceAt, the point that is sampled.
    piece->shapeRadius = 0;
    SceneObject* canvas = scene->createObject("Canvas");
    canvas->addComponent<Canvas>();
    uiElement(canvas, "Shade", {0, 0}, {1, 1})->addComponent<UiImage>()->color = {0, 0, 0, 0.6f};
    for (const Case& c : cases) {
        piece->overInterface = c.overInterface;
        // Clearing before emitting leaves one particle per case, so the piece of the case before
        // cannot be counted or drawn. The flag is set first, and the frame then puts the particle
        // in just one of the two lists.
        piece->clear();
        piece->emit(1);
        // The case before leaves the wall shown, so it is hidden again here.
        wall->setActive(false);
        frame();
        EXPECT_EQ(drawn().overlayParticles.size(), c.overInterface ? 1u : 0u) << c.what;
        EXPECT_EQ(drawn().particles.size(), c.overInterface ? 0u : 1u) << c.what;
        EXPECT_TRUE(colorNear(at(shot(), pieceAt), c.expected)) << c.what;
        wall->setActive(true);
        frame();
        // Behind the wall the world particle is lost and the dimmed blue shows, 1 * 0.4 = 0.4. The
        // overlay particle keeps its full red, as neither the wall nor the shade affects it.
        EXPECT_TRUE(colorNear(at(shot(), pieceAt), c.overInterface ? c.expected : ColorRgba{0, 0, 0.4f}))
            << c.what << ", behind a wall";
    }
}
