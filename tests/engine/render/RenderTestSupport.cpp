/*
 * Implements the fixture shared by the render tests, with its engine, scene and helpers that build
 * cameras, mesh objects and materials, plus two free helpers for output paths and pixel
 * comparison. SetUp must have run before the scene helpers are used, because it starts the scene
 * they add objects to. Materials belong to the fixture and objects to the scene, so tests get
 * plain pointers and free nothing.
 */
#include "RenderTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace sb;

namespace sbtest {

namespace {
// Lets the constructor fill in the whole config within its initialiser list, before the engine is
// built from it.
EngineConfig screenConfig(int w, int h) {
    EngineConfig c;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}
} // namespace

// The engine reads config while it is being constructed, so config has to be declared before
// engine in the class: members are initialised in declaration order.
RenderWorld::RenderWorld(int screenWidth, int screenHeight)
    : config(screenConfig(screenWidth, screenHeight)), engine(config) {}

void RenderWorld::SetUp() {
    Log::setEcho(false);
    engine.addSystem(&ui);
    engine.addSystem(&render);
    scene = &engine.startEmptyScene();
}

// Takes the systems out in the reverse of the order in which SetUp added them.
void RenderWorld::TearDown() {
    engine.removeSystem(&render);
    engine.removeSystem(&ui);
}

// Makes a new object on each call and marks its camera as main. A test that calls this twice
// therefore has two main cameras.
ViewCamera* RenderWorld::camera(Vec3 position, Vec3 euler) {
    SceneObject* o = scene->createObject("Main Camera");
    o->transform().setPosition(position);
    o->transform().setEulerAngles(euler);
    auto* cam = o->addComponent<ViewCamera>();
    cam->isMain = true;
    return cam;
}

// With m null the renderer's material is left unset. With parent null the object has no parent.
SceneObject* RenderWorld::meshObject(const std::string& name, BuiltinMesh mesh, Vec3 position, MaterialRef* m,
                                     SceneTransform* parent) {
    SceneObject* o = scene->createObject(name, parent);
    o->transform().setPosition(position);
    o->addComponent<MeshFilterRef>()->setBuiltin(mesh);
    RendererRef* r = o->addComponent<RendererRef>();
    if (m) r->setSharedMaterial(m);
    return o;
}

// The fixture keeps ownership. Each material is allocated on its own, so the returned pointer
// stays good when the vector grows.
MaterialRef* RenderWorld::material(ColorRgba baseColor, bool lit) {
    auto m = std::make_unique<MaterialRef>();
    m->setColor(baseColor);
    m->lit = lit;
    materials.push_back(std::move(m));
    return materials.back().get();
}

std::string outputPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("snackbox_render_" + name)).string();
}

::testing::AssertionResult colorNear(Rgba8 actual, ColorRgba expected, int tolerance) {
    // Clamps to 0..1 and rounds to the nearest byte value: 0.5 becomes 127.5 and then 128, and 1.2
    // becomes 255.
    const auto channel = [](float v) { return int(std::lround(clamp01(v) * 255.0f)); };
    const int er = channel(expected.r), eg = channel(expected.g), eb = channel(expected.b);
    // Each colour channel must lie within the tolerance by itself; alpha is not compared.
    if (std::abs(actual.r - er) <= tolerance && std::abs(actual.g - eg) <= tolerance &&
        std::abs(actual.b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts to int make the channels print as numbers even if their type is a character type.
    return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") but expected about (" << er << ", " << eg << ", " << eb << ")";
}

} // namespace sbtest
