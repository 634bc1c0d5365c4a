// Facing the camera, scrolling textures and random colours.
#include "behaviours/RandomColor.h"
#include "behaviours/SpriteBillboard.h"
#include "behaviours/TextureOffsetter.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ViewCamera.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/RendererRef.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace sb;

namespace {

// Members are built from top to bottom and torn down in reverse, and the tests lean on that. The
// log capture exists before the world starts and still counts while it closes, and the shared
// material outlives the renderers that hold a plain pointer to it. Moving `shared` below `world`
// would leave those pointers dangling during teardown.
class LookTest : public ::testing::Test {
protected:
    LookTest() {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Look");
        // The tint appears in none of the colour lists below, so a renderer that still shows it
        // was not recoloured, and a recoloured one can't be mistaken for it.
        shared.setColor("_BaseColor", {0.2f, 0.4f, 0.6f, 1});
        shared.mainTexture = "textures/water.png";
    }
    // A fixed seed makes the random picks the same on every run, so a failure can be reproduced.
    static GameWorldOptions seeded(uint64_t seed) {
        GameWorldOptions o = GameWorldOptions::bare();
        o.seed = seed;
        return o;
    }
    // An object drawn with the shared material, built switched off.
    SceneObject* drawnObject(const std::string& name, int materials = 1) {
        SceneObject* o = scene->createObject(name);
        // Switched off first: the test adds its behaviour and sets the fields, then calls
        // setActive(true), so the behaviour starts with its final values. A test that forgets that
        // last call has an object that does nothing.
        o->setActive(false);
        auto* r = o->addComponent<RendererRef>();
        // Every slot of every such object points at the one `shared` material. A behaviour that
        // wrote to it, and not to a copy, would therefore show up on the other objects too.
        for (int i = 0; i < materials; ++i) r->setSharedMaterial(i, &shared);
        return o;
    }
    void frames(int n, double length = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(length);
    }

    LogCapture log;
    MaterialRef shared;
    GameWorld world{seeded(1)};
    Engine& engine = world.engine();
    Scene* scene = nullptr;
};

} // namespace

TEST_F(LookTest, ABillboardFacesTheMainCameraWhereverItGoes) {
    SceneObject* cam = scene->createObject("Main Camera");
    cam->addComponent<ViewCamera>()->isMain = true;
    cam->transform().setPosition({0, 5, -10});
    SceneObject* label = scene->createObject("Label");
    label->transform().setPosition({3, 5, 0});
    label->addComponent<SpriteBillboard>();
    frames(1);
    // From the label at (3, 5, 0) to the camera at (0, 5, -10) is (-3, 0, -10). Both are unit
    // vectors, so a dot product of 1 means that forward points along it, towards the camera and
    // not away from it.
    EXPECT_NEAR(Vec3::dot(label->transform().forward(), Vec3{-3, 0, -10}.normalized()), 1, 1e-5f);
    cam->transform().setPosition({3, 5, 8});
    frames(1);
    // The camera is now at (3, 5, 8), straight ahead on +Z, so the label has to turn again: facing
    // is worked out anew as the camera moves.
    EXPECT_NEAR(Vec3::dot(label->transform().forward(), {0, 0, 1}), 1, 1e-5f);
    // The camera on the label itself: no direction to face, the rotation holds.
    const Quat held = label->transform().rotation();
    cam->transform().setPosition(label->transform().position());
    frames(1);
    // Compared exactly, not nearly: the zero-length direction must leave the rotation untouched,
    // and a NaN in it would fail here as well.
    EXPECT_EQ(label->transform().rotation(), held);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(LookTest, ABillboardWithoutAMainCameraSaysSoOnce) {
    SceneObject* label = scene->createObject("Label");
    label->addComponent<SpriteBillboard>();
    frames(5);
    EXPECT_EQ(label->transform().rotation(), Quat::identity());
    // Five frames and one line: the missing camera is reported once and not on each frame.
    EXPECT_EQ(log.count(LogLevel::Error, "SpriteBillboard"), 1);
}

// Without `accumulate` the offset is frame time × scroll, written afresh: 1/60 × 1 on the first
// frame and the same on the second, where adding would give 2/60. A frame twice as long doubles
// it.
TEST_F(LookTest, TheOffsetIsSetToFrameTimeTimesScrollNotAdded) {
    SceneObject* water = drawnObject("Water");
    water->addComponent<TextureOffsetter>()->scrollX = 1;
    water->setActive(true);
    auto* r = water->getComponent<RendererRef>();
    frames(1);
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 1.0f / 60, 1e-6f); // about 0.0167
    frames(1);
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 1.0f / 60, 1e-6f) << "a steady frame rate holds it";
    frames(1, 1.0 / 30);
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 2.0f / 60, 1e-6f) << "it follows the frame time";
}

TEST_F(LookTest, AccumulatingTheTextureScrollsByFrameTimeOnTheRenderersOwnCopies) {
    SceneObject* water = drawnObject("Water", 2);
    auto* scroll = water->addComponent<TextureOffsetter>();
    scroll->accumulate = true;
    scroll->scrollX = 1;
    scroll->scrollY = -0.5f;
    // The bank shares the material but has no scroller. It is the control that shows whether
    // scrolling leaks out of the water's renderer.
    SceneObject* bank = drawnObject("Bank");
    water->setActive(true);
    bank->setActive(true);
    auto* r = water->getComponent<RendererRef>();

    frames(1);
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 1.0f / 60, 1e-6f); // about 0.0167
    frames(1);
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 2.0f / 60, 1e-6f) << "it keeps moving";
    frames(1, 1.0 / 30); // a slower frame moves it further
    // The three frames add up: 1/60 + 1/60 + 1/30 = 4/60. In y the same time gives -0.5 × 4/60 =
    // -2/60, which wraps to 1 - 2/60, about 0.967.
    EXPECT_NEAR(r->material(0)->mainTextureOffset.x, 4.0f / 60, 1e-5f);
    EXPECT_NEAR(r->material(1)->mainTextureOffset.x, 4.0f / 60, 1e-5f) << "every material scrolls";
    // Scrolling down wraps round into 0..1: a repeating texture looks the same.
    EXPECT_NEAR(r->material(0)->mainTextureOffset.y, 1 - 2.0f / 60, 1e-5f);
    // Ten more seconds move x by 10 and y by -5, so both wrap several times. The range is half
    // open: 0 may occur, 1 may not.
    frames(600);
    for (float v : {r->material(0)->mainTextureOffset.x, r->material(0)->mainTextureOffset.y}) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1);
    }
    EXPECT_TRUE(r->hasOwnMaterial(0));
    EXPECT_EQ(shared.mainTextureOffset, (Vec2{0, 0})) << "the shared material stays still";
    // The pointer is compared, not the contents: the bank must still hold the shared material
    // itself and not an equal copy.
    EXPECT_EQ(bank->getComponent<RendererRef>()->sharedMaterial(0), &shared);
    EXPECT_EQ(r->material(0)->mainTexture, "textures/water.png");
}

TEST_F(LookTest, TheTextureHoldsStillInAPause) {
    SceneObject* water = drawnObject("Water");
    auto* scroll = water->addComponent<TextureOffsetter>();
    scroll->scrollX = 1;
    scroll->accumulate = true;
    water->setActive(true);
    // Three frames first, so that the held offset is about 0.05. At zero, a reset during the pause
    // would pass unnoticed.
    frames(3);
    auto* r = water->getComponent<RendererRef>();
    const Vec2 at = r->material(0)->mainTextureOffset;
    // Frames keep running at time scale 0 but game time stands still, so each one must add exactly
    // nothing.
    engine.time().timeScale = 0;
    frames(10);
    EXPECT_EQ(r->material(0)->mainTextureOffset, at);
}

TEST_F(LookTest, ATextureOffsetterWithoutARendererSaysSoOnce) {
    SceneObject* o = scene->createObject("Bare");
    o->addComponent<TextureOffsetter>()->scrollX = 1;
    frames(5);
    EXPECT_EQ(log.count(LogLevel::Error, "TextureOffsetter"), 1);
}

TEST_F(LookTest, RandomColourPicksFromTheListForThisObjectOnly) {
    const std::vector<ColorRgba> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    std::map<int, int> seen;
    std::vector<SceneObject*> people;
    // With 60 even picks from three colours, the chance that one of them never comes up is about 3
    // × (2/3)^60, below one in a billion. Far fewer objects would make the check below depend on
    // the seed.
    for (int i = 0; i < 60; ++i) {
        SceneObject* o = drawnObject("Person" + std::to_string(i));
        o->addComponent<RandomColor>()->colors = colors;
        o->setActive(true);
        people.push_back(o);
    }
    SceneObject* plain = drawnObject("Plain");
    plain->setActive(true);
    frames(1);
    for (SceneObject* o : people) {
        const ColorRgba c = o->getComponent<RendererRef>()->sharedMaterial(0)->color();
        // Stays -1 when the colour matches no entry, which the assertion below turns into a
        // failure that names the object.
        int k = -1;
        for (size_t j = 0; j < colors.size(); ++j)
            if (colors[j] == c) k = int(j);
        ASSERT_GE(k, 0) << o->name << " got a colour from outside the list";
        ++seen[k];
    }
    EXPECT_EQ(seen.size(), 3u) << "every colour can come up";
    EXPECT_EQ(shared.color(), (ColorRgba{0.2f, 0.4f, 0.6f, 1})) << "others sharing the material keep theirs";
    EXPECT_EQ(plain->getComponent<RendererRef>()->sharedMaterial(0)->color(), (ColorRgba{0.2f, 0.4f, 0.6f, 1}));
    // The colours after the first frame are kept and compared after five more. A behaviour that
    // picked again on each frame would almost surely change at least one of the 60.
    std::vector<ColorRgba> first;
    for (SceneObject* o : people) first.push_back(o->getComponent<RendererRef>()->sharedMaterial(0)->color());
    frames(5);
    for (size_t i = 0; i < people.size(); ++i)
        EXPECT_EQ(people[i]->getComponent<RendererRef>()->sharedMaterial(0)->color(), first[i])
            << "picked once, on the first frame";
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(LookTest, RandomColourFollowsTheEnginesSeed) {
    const std::vector<ColorRgba> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    // Each call builds a world of its own from the seed and returns colours by value, since the
    // renderers die with that world. `base` is declared before the world so that it outlives them.
    auto picks = [&](uint64_t seed) {
        MaterialRef base;
        GameWorld w(seeded(seed));
        Engine& e = w.engine();
        Scene& s = e.startEmptyScene("Seeded");
        std::vector<ColorRgba> out;
        std::vector<RendererRef*> renderers;
        for (int i = 0; i < 12; ++i) {
            SceneObject* o = s.createObject("P");
            o->setActive(false);
            auto* r = o->addComponent<RendererRef>();
            r->setSharedMaterial(&base);
            o->addComponent<RandomColor>()->colors = colors;
            o->setActive(true);
            renderers.push_back(r);
        }
        e.frame(1.0 / 60);
        for (RendererRef* r : renderers) out.push_back(r->sharedMaterial(0)->color());
        return out;
    };
    EXPECT_EQ(picks(7), picks(7));
    // Twelve picks from four colours give 4^12, about 16.8 million, sequences, so two seeds
    // agreeing by chance is very unlikely. With one or two objects it would be common.
    EXPECT_NE(picks(7), picks(8));
}

TEST_F(LookTest, RandomColourWithAnEmptyListLeavesTheColourWithOneErrorLine) {
    SceneObject* o = drawnObject("Person");
    o->addComponent<RandomColor>();
    o->setActive(true);
    SceneObject* bare = scene->createObject("NoRenderer");
    bare->addComponent<RandomColor>()->colors = {{1, 0, 0, 1}};
    frames(10);
    auto* r = o->getComponent<RendererRef>();
    // The slot must still hold the shared pointer: with nothing to pick, no copy is made either.
    EXPECT_EQ(r->sharedMaterial(0), &shared);
    EXPECT_EQ(shared.color(), (ColorRgba{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(log.count(LogLevel::Error, "RandomColor.colors: the list is empty"), 1);
    // The second object has colours but no renderer, so each of the two objects brings its own
    // single message over the ten frames.
    EXPECT_EQ(log.count(LogLevel::Error, "no RendererRef"), 1);
}

TEST(ShippedWater, TheRacesWaterScrollsItsRippleTexture) {
    Log::setEcho(false);
    LogCapture log;
    GameWorldOptions options;
    options.dataDir = std::string(SB_SOURCE_DIR) + "/data";
    GameWorld world(options);
    ASSERT_TRUE(world.engine().loadBuildList());
    const int race = world.sceneIndex("Race");
    ASSERT_GE(race, 0);
    // Each assertion up to here guards the next step: a scene that isn't in the build list ends
    // the test before its index is used.
    ASSERT_TRUE(world.start(race));
    SceneObject* water = world.scene()->find("Water");
    ASSERT_TRUE(water);
    ASSERT_TRUE(water->getComponent<TextureOffsetter>());
    auto* r = water->getComponent<RendererRef>();
    world.frames(2);
    // Held across the 30 frames below, so the scroller has to keep writing to this same material.
    // Were it replaced on the way, `m` would no longer show the movement.
    const MaterialRef* m = r->material(0);
    ASSERT_FALSE(m->mainTexture.empty());
    EXPECT_FALSE(world.engine().dataPath(m->mainTexture).empty());
    const Vec2 before = m->mainTextureOffset;
    world.frames(30);
    // At a steady frame rate an offset that is merely set each frame would stand still, so a
    // change here also shows that the shipped water accumulates.
    EXPECT_NE(m->mainTextureOffset, before);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}
