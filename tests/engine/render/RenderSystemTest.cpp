/*
 * Builds small scenes in code on the RenderWorld fixture, runs frames and compares the lists the
 * render system gathered with the components they came from. The expectations read the gathered
 * RenderFrame, not pixels. A change to a component shows up after the next frame(), so the tests
 * alternate between changing the scene, calling frame() and reading drawn() afresh. Entries are
 * expected in the order in which their objects were created, which is what lets the tests address
 * them by index.
 */
#include "RenderTestSupport.h"

#include "engine/anim/AnimController.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/CircleOutline.h"
#include "engine/render/DirectionalLightRef.h"
#include "engine/render/LineStripRef.h"
#include "engine/render/WorldTextRef.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

#include <cmath>

using namespace sb;

namespace {

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class RenderFrameFill : public sbtest::RenderWorld {};

// Compares each component on its own, so tol is a limit per axis and not on the distance. A
// failure is reported at the lines in here, so look at the calling test to see which check it was.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Asks for one immediate-mode label every frame.
class LabelEveryFrame : public Behaviour {
public:
    // Needs a UiSystem in the engine, which the fixture's SetUp adds. The label is asked for again
    // on each update because it is not kept from one frame to the next.
    void onUpdate() override { engine().system<UiSystem>()->label({10, 100}, "fps 60", 20, {1, 1, 0, 1}); }
};
SB_REGISTER(LabelEveryFrame, Behaviour) {}

TEST_F(RenderFrameFill, TheMainCameraAndTheLightPlaceTheFrame) {
    ViewCamera* cam = camera({1, 2, -8}, {10, 20, 0});
    cam->fieldOfView = 45;
    cam->nearClip = 0.5f;
    cam->farClip = 200;
    cam->clearColor = {0.3f, 0.2f, 0.1f, 1};
    // A second camera later in the scene, and one without the tag, are not used.
    camera({50, 50, 50})->clearColor = {1, 0, 1, 1};
    scene->createObject("Other")->addComponent<ViewCamera>()->clearColor = {0, 1, 1, 1};

    frame();
    const RenderCamera& c = drawn().camera;
    expectNear(c.position, {1, 2, -8});
    // Compares where the rotations turn the forward axis rather than the quaternions themselves,
    // since q and -q are the same rotation with different components.
    expectNear(c.rotation * Vec3::forward(), Quat::fromEuler(10, 20, 0) * Vec3::forward());
    EXPECT_FALSE(c.orthographic);
    EXPECT_EQ(c.fieldOfView, 45);
    EXPECT_EQ(c.nearClip, 0.5f);
    EXPECT_EQ(c.farClip, 200);
    EXPECT_EQ(drawn().clearColor, (ColorRgba{0.3f, 0.2f, 0.1f, 1}));
    // No light in the scene: the default one.
    expectNear(drawn().light.direction, DirectionalLight{}.direction);

    SceneObject* sun = scene->createObject("Sun");
    sun->transform().setEulerAngles({90, 0, 0}); // forward turned to point straight down
    auto* light = sun->addComponent<DirectionalLightRef>();
    light->color = {1, 0.5f, 0.25f, 1};
    light->intensity = 0.7f;
    light->ambient = {0.1f, 0.1f, 0.2f, 1};
    // Switched on the camera already in use: the next frame must pick up the new projection
    // without the camera being created again.
    cam->orthographic = true;
    cam->orthographicSize = 3;
    frame();
    expectNear(drawn().light.direction, {0, -1, 0});
    EXPECT_EQ(drawn().light.color, (ColorRgba{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(drawn().light.intensity, 0.7f);
    EXPECT_EQ(drawn().light.ambient, (ColorRgba{0.1f, 0.1f, 0.2f, 1}));
    EXPECT_TRUE(drawn().camera.orthographic);
    EXPECT_EQ(drawn().camera.orthographicSize, 3);

    // A disabled light counts as none.
    light->setEnabled(false);
    frame();
    expectNear(drawn().light.direction, DirectionalLight{}.direction);
}

TEST_F(RenderFrameFill, WithoutACameraOnlyTheInterfaceIsDrawn) {
    // The box and the line are complete and drawable, as the second half shows, so their absence
    // from the first frame comes from the missing camera alone.
    meshObject("Box", BuiltinMesh::Box, {0, 0, 5});
    auto* strip = scene->createObject("Line")->addComponent<LineStripRef>();
    strip->points = {{0, 0, 0}, {1, 0, 0}};
    SceneObject* canvas = scene->createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* panel = scene->createObject("Panel", &canvas->transform());
    panel->addComponent<UiRect>();
    panel->addComponent<UiImage>()->color = {0, 0, 1, 1};
    scene->createObject("Hud")->addComponent<LabelEveryFrame>();

    frame();
    EXPECT_TRUE(drawn().meshes.empty());
    EXPECT_TRUE(drawn().lines.empty());
    // With no camera to supply a clear colour, the frame falls back to opaque black.
    EXPECT_EQ(drawn().clearColor, (ColorRgba{0, 0, 0, 1}));
    ASSERT_EQ(drawn().ui.size(), 1u);
    EXPECT_EQ(drawn().ui[0].color, (ColorRgba{0, 0, 1, 1}));
    ASSERT_EQ(drawn().guiLabels.size(), 1u);
    EXPECT_EQ(drawn().text(drawn().guiLabels[0].text), "fps 60");

    // With a camera the world comes back, the interface stays on top of it.
    camera({0, 0, -5});
    frame();
    EXPECT_EQ(drawn().meshes.size(), 1u);
    EXPECT_EQ(drawn().lines.size(), 1u);
    EXPECT_EQ(drawn().ui.size(), 1u);
    EXPECT_EQ(drawn().guiLabels.size(), 1u);
}

TEST_F(RenderFrameFill, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    camera({0, 0, -10});
    SceneObject* parent = scene->createObject("Parent");
    SceneObject* box = meshObject("Box", BuiltinMesh::Box, {0, 0, 0}, nullptr, &parent->transform());
    SceneObject* other = meshObject("Other", BuiltinMesh::Sphere, {3, 0, 0});
    RendererRef* r = box->getComponent<RendererRef>();

    // meshes is the number of draws expected. The Other sphere stays on throughout, so switching
    // off the box in one of three ways takes the count from 2 to 1.
    struct Case {
        const char* name;
        bool rendererOn, objectOn, parentOn;
        size_t meshes;
    } cases[] = {
        {"all on", true, true, true, 2},
        {"renderer disabled", false, true, true, 1},
        {"object inactive", true, false, true, 1},
        {"parent inactive", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three switches are set in each round, so no row depends on what the row before it
        // left behind.
        r->setEnabled(c.rendererOn);
        box->setActive(c.objectOn);
        parent->setActive(c.parentOn);
        frame();
        ASSERT_EQ(drawn().meshes.size(), c.meshes);
        // Other was created after Box, so it is the last entry whether or not the box is drawn.
        // The ASSERT above keeps back() off an empty list.
        EXPECT_EQ(drawn().meshes.back().mesh, other->getComponent<MeshFilterRef>()->meshData());
    }

    // A renderer without a mesh holder, or a holder showing nothing, draws nothing.
    other->getComponent<MeshFilterRef>()->setBuiltin(BuiltinMesh::None);
    scene->createObject("Bare")->addComponent<RendererRef>();
    // By now each possible source is ruled out for its own reason: Other shows no mesh, Bare has
    // no MeshFilterRef and Box is inactive.
    box->setActive(false);
    frame();
    EXPECT_TRUE(drawn().meshes.empty());
}

TEST_F(RenderFrameFill, EachSubMeshTakesItsMaterialAndTheLastOneServesTheRest) {
    camera({0, 0, -10});
    // Takes the box apart into four sub-meshes: indices 0 to 11, 12 to 23, an empty one, and the
    // remainder. The cuts are multiples of three, so no triangle is split.
    MeshData three = makeBuiltinMesh(BuiltinMesh::Box);
    std::vector<uint32_t> all = three.subMeshes[0];
    three.subMeshes = {std::vector<uint32_t>(all.begin(), all.begin() + 12),
                       std::vector<uint32_t>(all.begin() + 12, all.begin() + 24),
                       {},
                       std::vector<uint32_t>(all.begin() + 24, all.end())};
    SceneObject* o = scene->createObject("Multi");
    o->transform().setPosition({1, 2, 3});
    auto* filter = o->addComponent<MeshFilterRef>();
    filter->setMesh(three);
    auto* r = o->addComponent<RendererRef>();
    MaterialRef* red = material({1, 0, 0, 1});
    MaterialRef* blue = material({0, 0, 1, 1});
    // Only slots 0 and 1 are filled for four sub-meshes, so the later ones have to fall back to
    // slot 1.
    r->setSharedMaterial(0, red);
    r->setSharedMaterial(1, blue);

    frame();
    const auto& m = drawn().meshes;
    ASSERT_EQ(m.size(), 3u) << "the empty sub-mesh is left out";
    EXPECT_EQ(m[0].subMesh, 0);
    EXPECT_EQ(m[1].subMesh, 1);
    // The draw keeps the sub-mesh's own index: skipping the empty number 2 leaves a gap and does
    // not renumber 3.
    EXPECT_EQ(m[2].subMesh, 3);
    EXPECT_EQ(m[0].material.color, red->color());
    EXPECT_EQ(m[1].material.color, blue->color());
    // Sub-mesh 3 has no slot of its own and takes the last material, blue.
    EXPECT_EQ(m[2].material.color, blue->color());
    for (const MeshDraw& d : m) {
        EXPECT_EQ(d.mesh, filter->meshData());
        EXPECT_EQ(d.meshVersion, filter->version());
        // The mesh's origin must land on the object's position, which shows that the object's
        // transform reached each draw.
        expectNear(d.world.transformPoint({0, 0, 0}), {1, 2, 3});
    }

    // One sub-mesh is drawn whole; no material at all gives plain white, lit.
    filter->setBuiltin(BuiltinMesh::Quad);
    r->materials.clear();
    frame();
    ASSERT_EQ(drawn().meshes.size(), 1u);
    // -1 stands for the whole mesh in place of a sub-mesh index.
    EXPECT_EQ(drawn().meshes[0].subMesh, -1);
    EXPECT_EQ(drawn().meshes[0].material.color, (ColorRgba{1, 1, 1, 1}));
    EXPECT_TRUE(drawn().meshes[0].material.lit);
}

TEST_F(RenderFrameFill, AnimatedMaterialValuesAreDrawnWithoutChangingTheMaterial) {
    camera({0, 0, -10});
    MaterialRef* shared = material({0.2f, 0.4f, 0.6f, 1});
    shared->setColor("_EmissionColor", {1, 1, 1, 1});
    shared->setFloat("_EmissionStrength", 0);
    SceneObject* hero = scene->createObject("Hero");
    SceneObject* bulb = meshObject("Bulb", BuiltinMesh::Sphere, {0, 0, 0}, shared, &hero->transform());
    SceneObject* twin = meshObject("Twin", BuiltinMesh::Sphere, {2, 0, 0}, shared);
    auto* anim = hero->addComponent<AnimController>();
    AnimClip glow;
    glow.name = "Glow";
    glow.length = 1;
    AnimCurveBinding red;
    // The path is looked up from the object with the controller, so it finds Bulb below Hero. Twin
    // sits at the scene's root and is out of its reach.
    red.path = "Bulb";
    red.target = AnimTarget::Material;
    red.material = "_BaseColor";
    red.component = 0;
    // Each of the three curves has the same value at both ends, so the expected results do not
    // depend on the moment the frame samples: red 1, alpha 0.5, strength 4.
    red.curve = Curve::line(0, 1, 1, 1);
    AnimCurveBinding fade = red;
    // Component 0 is red and 3 is alpha; the binding is otherwise a copy of the red one, so both
    // drive _BaseColor.
    fade.component = 3;
    fade.curve = Curve::line(0, 0.5f, 1, 0.5f);
    AnimCurveBinding strength = red;
    strength.material = "_EmissionStrength";
    // _EmissionStrength is a single float, so there is no channel to choose and the component is
    // -1.
    strength.component = -1;
    strength.curve = Curve::line(0, 4, 1, 4);
    glow.curves = {red, fade, strength};
    anim->clips = {glow};
    AnimState s;
    s.name = "Glow";
    s.clip = "Glow";
    AnimLayer base;
    base.name = "Base";
    base.states = {s};
    anim->layers = {base};

    frame();
    frame();
    ASSERT_EQ(drawn().meshes.size(), 2u);
    // Bulb was created before Twin, so it is entry 0. Its values are the material's with the
    // animated channels laid over them: (0.2, 0.4, 0.6, 1) becomes (1, 0.4, 0.6, 0.5).
    const RenderMaterial& animated = drawn().meshes[0].material;
    EXPECT_EQ(drawn().meshes[0].mesh, bulb->getComponent<MeshFilterRef>()->meshData());
    EXPECT_NEAR(animated.color.r, 1.0f, 1e-5f);
    EXPECT_NEAR(animated.color.g, 0.4f, 1e-5f) << "channels not animated keep the material's value";
    EXPECT_NEAR(animated.color.a, 0.5f, 1e-5f);
    EXPECT_TRUE(animated.transparent) << "an animated fade is drawn see-through";
    EXPECT_NEAR(animated.emissionStrength, 4.0f, 1e-5f);
    // The object sharing the material, outside the controller's tree, is untouched, and so is the material.
    EXPECT_EQ(drawn().meshes[1].material.color, (ColorRgba{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(drawn().meshes[1].material.emissionStrength, 0.0f);
    // The animated values must go only into the frame's copy; written to the shared material, they
    // would show up on Twin as well.
    EXPECT_EQ(shared->color(), (ColorRgba{0.2f, 0.4f, 0.6f, 1}));
    (void)twin;
}

TEST_F(RenderFrameFill, LineStripsInWorldOrOwnSpaceAndClosedLoops) {
    camera({0, 0, -10});
    SceneObject* o = scene->createObject("Rope");
    o->transform().setPosition({10, 0, 0});
    o->transform().setLocalScale({2, 2, 2});
    auto* strip = o->addComponent<LineStripRef>();
    strip->points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    strip->width = 0.25f;
    strip->color = {1, 0, 0, 1};

    frame();
    ASSERT_EQ(drawn().lines.size(), 1u);
    // A strip holds no points itself: it names a run of pointCount entries in linePoints, starting
    // at firstPoint.
    const LineStrip& l = drawn().lines[0];
    EXPECT_EQ(l.pointCount, 3u);
    EXPECT_EQ(l.width, 0.25f);
    EXPECT_EQ(l.color, (ColorRgba{1, 0, 0, 1}));
    // World points ignore the object's placement.
    expectNear(drawn().linePoints[l.firstPoint + 2], {1, 1, 0});

    strip->worldSpace = false;
    strip->loop = true;
    frame();
    const LineStrip& local = drawn().lines[0];
    ASSERT_EQ(local.pointCount, 4u);
    // In the object's own space the point (1, 1, 0) is scaled by 2 and then moved by 10 along x,
    // which gives (12, 2, 0).
    expectNear(drawn().linePoints[local.firstPoint + 2], {12, 2, 0});
    expectNear(drawn().linePoints[local.firstPoint + 3], {10, 0, 0}); // the loop returns to its start

    // Each row breaks a single condition and keeps the others valid, so an empty result can be put
    // down to that condition.
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        float width;
        bool enabled;
    } nothing[] = {{"one point", {{0, 0, 0}}, 0.1f, true},
                   {"no width", {{0, 0, 0}, {1, 0, 0}}, 0, true},
                   {"disabled", {{0, 0, 0}, {1, 0, 0}}, 0.1f, false}};
    for (const Case& c : nothing) {
        SCOPED_TRACE(c.name);
        strip->points = c.points;
        strip->width = c.width;
        strip->setEnabled(c.enabled);
        frame();
        EXPECT_TRUE(drawn().lines.empty());
    }
}

TEST_F(RenderFrameFill, ACircleOutlineRewritesItsStripWhenTheRadiiChange) {
    camera({0, 10, 0}, {90, 0, 0});
    SceneObject* o = scene->createObject("Blast");
    o->transform().setPosition({1, 0, 2});
    auto* strip = o->addComponent<LineStripRef>();
    auto* outline = o->addComponent<CircleOutline>();
    outline->setRadius(5, 5);
    outline->plane = OutlinePlane::XZ;
    // 16 segments put points 22.5 degrees apart, so indices 4, 8 and 12 fall on quarter turns. The
    // checks on the ellipse below rely on this.
    outline->segments = 16;

    frame();
    // The strip component holds 16 points and leaves closing the ring to its loop flag; the drawn
    // list has the first point again as a seventeenth.
    ASSERT_EQ(strip->points.size(), 16u);
    EXPECT_TRUE(strip->loop);
    EXPECT_FALSE(strip->worldSpace);
    ASSERT_EQ(drawn().lines.size(), 1u);
    const LineStrip& l = drawn().lines[0];
    ASSERT_EQ(l.pointCount, 17u);
    for (uint32_t i = 0; i < l.pointCount; ++i) {
        // The outline's points are in the object's space, so the object's position is taken off
        // again before the distance to the centre is measured.
        const Vec3 p = drawn().linePoints[l.firstPoint + i] - Vec3{1, 0, 2};
        EXPECT_NEAR(p.y, 0, 1e-5f);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 5, 1e-4f);
    }

    // An ellipse in the X-Y plane: X radius along x, Y radius along y.
    outline->setRadius(2, 1);
    outline->plane = OutlinePlane::XY;
    frame();
    expectNear(strip->points[0], {2, 0, 0});
    // Index 4 of 16 is a quarter turn, where only the Y radius counts: (0, 1, 0). Index 8 is half
    // a turn, at minus the X radius.
    expectNear(strip->points[4], {0, 1, 0});
    expectNear(strip->points[8], {-2, 0, 0});

    // Without a strip on its object it says so once and draws nothing.
    LogCapture log;
    auto* lonely = scene->createObject("Lonely")->addComponent<CircleOutline>();
    frame();
    frame();
    // This is a further attempt after the two frames. It must fail too, yet the error count below
    // stays at 1.
    EXPECT_FALSE(lonely->apply());
    EXPECT_EQ(log.count(LogLevel::Error, "no LineStripRef"), 1);
    // The one line left is that of Blast, which goes on being drawn beside the broken outline.
    EXPECT_EQ(drawn().lines.size(), 1u);
}

TEST_F(RenderFrameFill, ParticlesAndWorldTextsAreDrawnWhereTheyAre) {
    camera({0, 0, -10});
    SceneObject* fx = scene->createObject("Burst");
    fx->transform().setPosition({0, 3, 0});
    auto* emitter = fx->addComponent<ParticleEmitter>();
    // With no steady rate, no looping and a single burst of 12 at time 0, the count is known
    // exactly after the first frame.
    emitter->looping = false;
    emitter->rateOverTime = 0;
    emitter->bursts = {{0, 12}};
    emitter->startColor = {1, 0.5f, 0, 1};
    emitter->startSize = 0.25f;
    emitter->seed = 7;

    SceneObject* label = scene->createObject("Name");
    label->transform().setPosition({-2, 1, 4});
    auto* text = label->addComponent<WorldTextRef>();
    text->text = "Rival";
    text->size = 0.5f;
    text->color = {0, 1, 0, 1};
    text->offset = {0, 1, 0};
    text->bold = true;

    frame();
    ASSERT_EQ(emitter->particleCount(), 12);
    ASSERT_EQ(drawn().particles.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        const Particle& p = emitter->particles()[i];
        // The drawn position is compared with worldPosition, as the frame needs world coordinates
        // whichever space the emitter keeps its particles in.
        expectNear(drawn().particles[i].position, emitter->worldPosition(p));
        EXPECT_EQ(drawn().particles[i].size, p.size);
        EXPECT_EQ(drawn().particles[i].color, p.color);
        EXPECT_EQ(drawn().particles[i].texture, kNoTexture);
    }
    ASSERT_EQ(drawn().worldTexts.size(), 1u);
    const WorldText& t = drawn().worldTexts[0];
    EXPECT_EQ(drawn().text(t.text), "Rival");
    // Object position (-2, 1, 4) plus offset (0, 1, 0).
    expectNear(t.position, {-2, 2, 4});
    EXPECT_EQ(t.size, 0.5f);
    EXPECT_EQ(t.color, (ColorRgba{0, 1, 0, 1}));
    EXPECT_TRUE(t.bold);

    // A renderer on the emitter's object tints its particles, and hides them when disabled.
    auto* particleRenderer = fx->addComponent<RendererRef>();
    MaterialRef* tint = material({0.5f, 1, 1, 0.5f});
    tint->mainTexture = "textures/spark.png";
    particleRenderer->setSharedMaterial(tint);
    frame();
    ASSERT_FALSE(drawn().particles.empty());
    // The tint multiplies channel by channel: (1, 0.5, 0, 1) times (0.5, 1, 1, 0.5) gives (0.5,
    // 0.5, 0, 0.5).
    EXPECT_NEAR(drawn().particles[0].color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(drawn().particles[0].color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(drawn().particles[0].color.a, 0.5f, 1e-5f);
    EXPECT_NE(drawn().particles[0].texture, kNoTexture);
    EXPECT_TRUE(drawn().meshes.empty()) << "it draws no mesh of its own";
    particleRenderer->setEnabled(false);
    frame();
    EXPECT_TRUE(drawn().particles.empty());

    text->text.clear();
    emitter->setEnabled(false);
    // The renderer is switched on again so that the disabled emitter is the only reason left for
    // the empty particle list.
    particleRenderer->setEnabled(true);
    frame();
    EXPECT_TRUE(drawn().worldTexts.empty());
    EXPECT_TRUE(drawn().particles.empty());
}

TEST_F(RenderFrameFill, ASteadyFrameRefillsItsListsWithoutGrowingThem) {
    camera({0, 0, -10});
    for (int i = 0; i < 30; ++i) meshObject("Box" + std::to_string(i), BuiltinMesh::Box, {float(i), 0, 0});
    auto* strip = scene->createObject("Line")->addComponent<LineStripRef>();
    strip->points = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    scene->createObject("Text")->addComponent<WorldTextRef>()->text = "steady";
    auto* emitter = scene->createObject("Fx")->addComponent<ParticleEmitter>();
    // 60 particles a second living half a second settle at about 30 alive, so births and deaths go
    // on while the count stays level.
    emitter->rateOverTime = 60;
    emitter->startLifetime = 0.5f;
    SceneObject* canvas = scene->createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* panel = scene->createObject("Panel", &canvas->transform());
    panel->addComponent<UiRect>();
    panel->addComponent<UiImage>();
    scene->createObject("Hud")->addComponent<LabelEveryFrame>();

    for (int i = 0; i < 60; ++i) frame(); // the emitter reaches its steady count
    // The reference is read again after later frames, so the test counts on drawn() handing out
    // the same RenderFrame object throughout.
    const RenderFrame& f = drawn();
    // A vector that grows moves to a new buffer, so an unchanged data() address shows that the
    // list was refilled in place. For the text pool the capacity is compared instead.
    const auto* meshes = f.meshes.data();
    const auto* points = f.linePoints.data();
    const auto* particles = f.particles.data();
    const auto* ui = f.ui.data();
    const auto* labels = f.guiLabels.data();
    const size_t textCapacity = f.textPool.capacity();
    for (int i = 0; i < 30; ++i) {
        frame();
        ASSERT_EQ(f.meshes.size(), 30u);
        EXPECT_EQ(f.meshes.data(), meshes);
        EXPECT_EQ(f.linePoints.data(), points);
        EXPECT_EQ(f.particles.data(), particles);
        EXPECT_EQ(f.ui.data(), ui);
        EXPECT_EQ(f.guiLabels.data(), labels);
        EXPECT_EQ(f.textPool.capacity(), textCapacity);
    }
}

TEST_F(RenderFrameFill, ScreenshotsNeedADrawnFrame) {
    LogCapture log;
    camera();
    // The fixture's frame() fills the lists without putting anything on a screen, so framesDrawn
    // stays 0 and the screenshot is refused with an error.
    frame();
    EXPECT_FALSE(render.screenshot(sbtest::outputPath("none.png")));
    EXPECT_EQ(log.count(LogLevel::Error, "no frame has been drawn"), 1);
    EXPECT_EQ(render.framesDrawn(), 0);
}

} // namespace
