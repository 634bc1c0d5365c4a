// Fading the platforms between the camera and the player, and restoring them.
#include "camera/FadeObstructingObjects.h"

#include "app/GameWorld.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/SphereShape.h"
#include "engine/render/MaterialRef.h"
#include "engine/render/RendererRef.h"

#include <gtest/gtest.h>

#include <memory>

using namespace sb;

namespace {

// The camera at (0, 5, -10) looks at the player at (0, 0, 10); the view ray
// passes (0, 2.5, 0), where a platform stands.
class FadeTest : public ::testing::Test {
protected:
    // Both platforms are given one material, so that a fade written to the shared material instead
    // of a copy would show on the twin.
    void SetUp() override {
        Log::setEcho(false);
        scene = &engine.startEmptyScene("Fade");
        // Has to exist before makePlatform runs, which hands the raw pointer to each renderer; the
        // fixture keeps the ownership.
        shared = std::make_shared<MaterialRef>();
        shared->setColor(ColorRgba{0.2f, 0.6f, 0.9f, 1});

        player = scene->createObject("Player");
        player->tag = "Player";
        player->transform().setPosition({0, 0, 10});
        body = player->addComponent<RigidBody3D>();
        body->useGravity = false;
        player->addComponent<SphereShape>();

        platform = makePlatform({0, 2.5f, 0});
        twin = makePlatform({30, 2.5f, 0}); // same material, off the ray

        SceneObject* cam = scene->createObject("Camera");
        cam->transform().setPosition({0, 5, -10});
        fade = cam->addComponent<FadeObstructingObjects>();
    }

    SceneObject* makePlatform(Vec3 at) {
        SceneObject* p = scene->createObject("Platform");
        p->tag = "Platform";
        p->transform().setPosition(at);
        p->addComponent<BoxShape>()->size = {4, 1, 4};
        p->addComponent<RendererRef>()->setSharedMaterial(shared.get());
        return p;
    }
    // Asks the renderer for its present material each time, because a fade swaps in another one
    // and the fixture's shared pointer would then show the wrong alpha.
    float alpha(SceneObject* p) { return p->getComponent<RendererRef>()->sharedMaterial()->color().a; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60);
    }

    GameWorld world{GameWorldOptions::physicsOnly()};
    Engine& engine = world.engine();
    PhysicsWorld& physics = *world.physics();
    Scene* scene = nullptr;
    std::shared_ptr<MaterialRef> shared;
    SceneObject *player = nullptr, *platform = nullptr, *twin = nullptr;
    RigidBody3D* body = nullptr;
    FadeObstructingObjects* fade = nullptr;
};

} // namespace

TEST_F(FadeTest, APlatformInTheWayTurnsSeeThroughOnItsOwnMaterial) {
    frames(2);
    EXPECT_FLOAT_EQ(alpha(platform), FadeObstructingObjects::kFadedAlpha);
    EXPECT_FLOAT_EQ(alpha(twin), 1) << "the shared material is left alone";
    EXPECT_FLOAT_EQ(shared->color().a, 1);
    // The platform's own material keeps the blue of the shared one, so a fade changes the alpha
    // and not the colour.
    EXPECT_FLOAT_EQ(platform->getComponent<RendererRef>()->sharedMaterial()->color().b, 0.9f);
    // The platform stays in the way for five more frames, which must not add it to the list again.
    frames(5);
    EXPECT_EQ(fade->changedMeshes.size(), 1u) << "listed once";
}

// The limit on falling is exclusive: at -5 nothing fades, at -4 the platform does. The last row
// has the player at rest at height 4, above the platform at 2.5.
TEST_F(FadeTest, FallingFastOrStandingAboveThePlatformFadesNothing) {
    const struct {
        float playerY, fallSpeed;
        bool faded;
    } cases[] = {{0, -6, false}, {0, -5, false}, {0, -4, true}, {4, 0, false}};
    for (const auto& c : cases) {
        // Transform and body are both set, so that they agree on the place. The camera height
        // mirrors the player's: for a player at 4 it is 1, and the line between them crosses z 0
        // at 2.5 again.
        player->transform().setPosition({0, c.playerY, 10});
        body->setPosition({0, c.playerY, 10});
        // The camera keeps the player on the same line of sight through the platform.
        fade->transform().setPosition({0, 2 * 2.5f - c.playerY, -10});
        body->setVelocity({0, c.fallSpeed, 0});
        engine.frame(1.0 / 60);
        // The speed is set anew so that both frames start with exactly the value of the row,
        // whatever physics did in the first.
        body->setVelocity({0, c.fallSpeed, 0});
        engine.frame(1.0 / 60);
        EXPECT_EQ(alpha(platform) < 1, c.faded) << c.playerY << " " << c.fallSpeed;
        // Reset for the next case: a clear view restores it.
        platform->setActive(false);
        // This frame has to run while the platform is off. Without it the platform would go into
        // the next row still faded, and a row that expects no fade would fail.
        frames(1);
        platform->setActive(true);
    }
}

TEST_F(FadeTest, AClearViewRestoresEveryFadedPlatformAndKeepsItListed) {
    frames(2);
    ASSERT_LT(alpha(platform), 1);
    platform->transform().setPosition({0, 2.5f, 40}); // out of the way, beyond the player
    frames(2);
    EXPECT_FLOAT_EQ(alpha(platform), 1);
    // The entry stays after the restore, so a listed platform is not necessarily a faded one.
    EXPECT_EQ(fade->changedMeshes.size(), 1u);
}
