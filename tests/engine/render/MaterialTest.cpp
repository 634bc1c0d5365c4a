/*
 * Covers materials from their named properties to what the drawing receives, and how renderers
 * share them. Properties are stored by name with fallbacks for unset ones, and renderMaterial
 * condenses them into the values used for drawing. A renderer normally points at a material shared
 * with others; asking it for material() makes a private copy on first use, while sharedMaterial()
 * only reads what is in the slot. The later tests follow that copy through drawing, replacement,
 * instantiation and destruction.
 */
#include "RenderTestSupport.h"

#include "engine/draw/TextureRegistry.h"

#include <filesystem>

using namespace sb;

namespace {

class Materials : public sbtest::RenderWorld {};

TEST_F(Materials, UnsetPropertiesGiveTheDrawingsDefaults) {
    MaterialRef m;
    // The fallback depends on the name: the base colour is white, emission is opaque black with
    // strength 1, and other names give zeros.
    EXPECT_EQ(m.getColor("_BaseColor"), (ColorRgba{1, 1, 1, 1}));
    EXPECT_EQ(m.getColor("_EmissionColor"), (ColorRgba{0, 0, 0, 1}));
    EXPECT_EQ(m.getColor("_Tint"), (ColorRgba{0, 0, 0, 0}));
    EXPECT_EQ(m.getFloat("_EmissionStrength"), 1.0f);
    EXPECT_EQ(m.getFloat("_Glossiness"), 0.0f);
    // The reads above must not have stored anything, so the colour still counts as unset.
    EXPECT_FALSE(m.hasColor("_BaseColor"));

    m.setColor("_BaseColor", {0.5f, 0.25f, 0, 1});
    m.setColor("_BaseColor", {0.5f, 0.25f, 1, 1});
    m.setFloat("_EmissionStrength", 5);
    m.setColor("_Tint", {1, 0, 1, 1});
    EXPECT_TRUE(m.hasColor("_BaseColor"));
    // Three calls set colours, but only under two names, so two entries remain.
    EXPECT_EQ(m.colors.entries.size(), 2u) << "setting a name again replaces its value";
    EXPECT_EQ(m.color(), (ColorRgba{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(m.getFloat("_EmissionStrength"), 5.0f);
    EXPECT_EQ(m.getColor("_Tint"), (ColorRgba{1, 0, 1, 1}));
}

TEST_F(Materials, TheDrawingSeesColoursEmissionAndSeeThroughByAlpha) {
    MaterialRef m;
    m.setColor("_BaseColor", {1, 0, 0, 1});
    m.setColor("_EmissionColor", {0, 1, 0, 1});
    m.setFloat("_EmissionStrength", 2);
    m.lit = false;
    m.mainTextureOffset = {0.25f, 0};
    m.mainTextureScale = {2, 2};
    RenderMaterial r = m.renderMaterial(&engine);
    EXPECT_EQ(r.color, (ColorRgba{1, 0, 0, 1}));
    EXPECT_EQ(r.emission, (ColorRgba{0, 1, 0, 1}));
    EXPECT_EQ(r.emissionStrength, 2.0f);
    EXPECT_FALSE(r.lit);
    EXPECT_FALSE(r.transparent);
    EXPECT_EQ(r.textureOffset, (Vec2{0.25f, 0}));
    EXPECT_EQ(r.textureScale, (Vec2{2, 2}));
    EXPECT_EQ(r.texture, kNoTexture);

    // A faded colour is drawn see-through even when the material is not marked so.
    m.setColor({1, 0, 0, 0.3f});
    EXPECT_TRUE(m.renderMaterial(&engine).transparent);
    // Alpha goes back to 1 first, so that only the flag can make the material see-through this
    // time.
    m.setColor({1, 0, 0, 1});
    m.transparent = true;
    EXPECT_TRUE(m.renderMaterial(&engine).transparent);
}

TEST_F(Materials, TheMainTextureIsFoundInsideTheDataFolderOnly) {
    LogCapture log;
    MaterialRef m;
    m.mainTexture = "textures/wood.png";
    const TextureId id = m.renderMaterial(&engine).texture;
    ASSERT_NE(id, kNoTexture);
    TextureRegistry::Source src;
    ASSERT_TRUE(TextureRegistry::lookup(id, src));
    // Compared as paths and not as strings, so a different kind of separator does not count as a
    // difference.
    EXPECT_EQ(std::filesystem::path(src.path), std::filesystem::path(engine.dataPath("textures/wood.png")));
    EXPECT_EQ(m.renderMaterial(&engine).texture, id) << "the same path keeps its id";

    // The leading steps upwards lead out of the data folder, so the material is drawn without a
    // texture and a warning is logged.
    m.mainTexture = "../../etc/passwd.png";
    EXPECT_EQ(m.renderMaterial(&engine).texture, kNoTexture);
    EXPECT_EQ(log.count(LogLevel::Warning, "outside the data folder"), 1);
    m.renderMaterial(&engine);
    EXPECT_EQ(log.count(LogLevel::Warning, "outside the data folder"), 1) << "reported once per path";
    m.mainTexture.clear();
    EXPECT_EQ(m.renderMaterial(&engine).texture, kNoTexture);
}

TEST_F(Materials, AnOwnCopyChangesOneRendererAndLeavesTheSharersAlone) {
    MaterialRef* wall = material({0.2f, 0.4f, 0.6f, 1});
    SceneObject* a = meshObject("A", BuiltinMesh::Box, {0, 0, 0}, wall);
    SceneObject* b = meshObject("B", BuiltinMesh::Box, {2, 0, 0}, wall);
    RendererRef* ra = a->getComponent<RendererRef>();
    RendererRef* rb = b->getComponent<RendererRef>();
    EXPECT_EQ(ra->sharedMaterial(), wall);
    EXPECT_EQ(rb->sharedMaterial(), wall);
    EXPECT_FALSE(ra->hasOwnMaterial(0));

    // Changing the shared one shows on both.
    wall->setFloat("_EmissionStrength", 3);
    EXPECT_EQ(rb->sharedMaterial()->getFloat("_EmissionStrength"), 3.0f);

    // The first request makes the copy and puts it in the slot. From here on A draws its own
    // material while B still draws the shared one.
    MaterialRef* own = ra->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, wall);
    EXPECT_TRUE(ra->hasOwnMaterial(0));
    EXPECT_EQ(own->color(), wall->color()) << "the copy starts as the original";
    EXPECT_EQ(own->getFloat("_EmissionStrength"), 3.0f);
    EXPECT_EQ(ra->material(), own) << "asking again gives the same copy";
    EXPECT_EQ(ra->sharedMaterial(), own) << "the renderer now draws its copy";

    own->setColor({1, 0, 0, 1});
    EXPECT_EQ(wall->color(), (ColorRgba{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(rb->sharedMaterial(), wall);
    frame();
    // The renderers are ready, but nothing is collected for drawing until a camera exists.
    ASSERT_EQ(drawn().meshes.size(), 0u) << "no camera, no world";
    camera({0, 0, -10});
    frame();
    ASSERT_EQ(drawn().meshes.size(), 2u);
    // The objects appear in the order they were created, so entry 0 is A with its red copy and
    // entry 1 is B.
    EXPECT_EQ(drawn().meshes[0].material.color, (ColorRgba{1, 0, 0, 1}));
    EXPECT_EQ(drawn().meshes[1].material.color, (ColorRgba{0.2f, 0.4f, 0.6f, 1}));

    // Handing it a shared material again drops the copy.
    ra->setSharedMaterial(wall);
    EXPECT_FALSE(ra->hasOwnMaterial(0));
    EXPECT_EQ(ra->sharedMaterial(), wall);

    // Out of range: nothing, and no copy made.
    EXPECT_EQ(ra->material(3), nullptr);
    EXPECT_EQ(ra->sharedMaterial(-1), nullptr);
    // Setting slot 2 grows the list to three slots, and the skipped slot 1 stays empty.
    ra->setSharedMaterial(2, wall);
    EXPECT_EQ(ra->materialCount(), 3);
    EXPECT_EQ(ra->sharedMaterial(1), nullptr);
}

TEST_F(Materials, ACopiedTemplateSharesWhatItsOriginalDrawsButMakesItsOwnCopy) {
    MaterialRef* shared = material({0, 1, 0, 1});
    SceneObject* original = meshObject("Bulb", BuiltinMesh::Sphere, {0, 0, 0}, shared);
    MaterialRef* originalOwn = original->getComponent<RendererRef>()->material();
    originalOwn->setColor({1, 1, 0, 1});

    SceneObject* copy = scene->instantiate(*original);
    RendererRef* rc = copy->getComponent<RendererRef>();
    // The instance refers to the material that the original draws but does not count it as its
    // own, so its first material() call must make another copy.
    EXPECT_EQ(rc->sharedMaterial(), originalOwn);
    EXPECT_FALSE(rc->hasOwnMaterial(0));
    MaterialRef* copyOwn = rc->material();
    EXPECT_NE(copyOwn, originalOwn);
    copyOwn->setColor({0, 0, 1, 1});
    EXPECT_EQ(originalOwn->color(), (ColorRgba{1, 1, 0, 1}));

    // The copy's material lives as long as the renderer that holds it.
    Ref<MaterialRef> held(copyOwn);
    scene->destroy(copy);
    // The reference is checked after a frame has run, by which time the destroyed object and the
    // material it held are gone.
    frame();
    EXPECT_FALSE(held);
}

} // namespace
